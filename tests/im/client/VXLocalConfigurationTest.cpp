/*
 * Writes small property list files into the documents folder, loads them through
 * VXLocalConfiguration and compares all ten getter results at once with an expected set. A Values
 * object built with no arguments stands for the full defaults, so a case states only what its file
 * changes. The table test and the malformed file test build a new configuration on an explicit
 * path. The last test uses the shared instance instead, which finds its file through the
 * KQX_RESOURCES variable and reads it again on base::resetForTests(), so it has to put that
 * variable back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "im/client/VXLocalConfiguration.h"
#include "platform/base/Files.h"
#include "platform/base/Paths.h"
#include "platform/base/Reset.h"

namespace {

// What a configuration holds, to compare in one go.
struct Values {
    // These initializers are the defaults the tests expect. Members are filled by position in
    // valuesOf and in the "every entry" case, so their order is part of the contract.
    int mode = 5;
    uint64_t imageWidth = 960, imageHeight = 960, thumbnailWidth = 240, thumbnailHeight = 240;
    float imageQuality = 0.3f, thumbnailQuality = 0.3f;
    bool forceKeepAlive = false;
    uint64_t maxReconnectTimer = 64;
    bool isOpenMessageReceipt = false;
    // Compares member by member, floats exactly: a file's 0.8 has to arrive as the same float as
    // the literal 0.8f.
    friend bool operator==(const Values&, const Values&) = default;
};

// The order follows the members of Values; swapping two sides would still compile, as they share a
// type. The voiceEncodeBitRate getter yields the mode and not the rate: a file with 12200 gives 7
// here.
Values valuesOf(const VXLocalConfiguration& c) {
    return {c.voiceEncodeBitRate(), c.imageWidth(),      c.imageHeight(),      c.thumbnailWidth(),
            c.thumbnailHeight(),    c.imageQuality(),    c.thumbnailQuality(), c.forceKeepAlive(),
            c.maxReconnectTimer(),  c.isOpenMessageReceipt()};
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Values; a mismatch then prints as named values.
void PrintTo(const Values& v, std::ostream* os) {
    *os << "mode " << v.mode << ", image " << v.imageWidth << "x" << v.imageHeight << " q" << v.imageQuality
        << ", thumbnail " << v.thumbnailWidth << "x" << v.thumbnailHeight << " q" << v.thumbnailQuality
        << ", keepAlive " << v.forceKeepAlive << ", reconnect " << v.maxReconnectTimer << ", receipts "
        << v.isOpenMessageReceipt;
}

// A property list file of the given dictionary body.
std::string plistFile(const std::string& folder, const std::string& body) {
    const std::string path = base::files::join(folder, VXLocalConfiguration::kFileName);
    // The body goes in as it is, without escaping, so callers pass finished key and value
    // elements.
    const std::string text = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>)" + body + "</dict></plist>\n";
    // A fatal ASSERT needs a function returning void, and this one returns the path, so a failed
    // write is only recorded and the caller goes on.
    EXPECT_TRUE(base::files::writeAtomically(path, text));
    return path;
}

std::string section(const std::string& name, const std::string& entries) {
    return "<key>" + name + "</key><dict>" + entries + "</dict>";
}

}  // namespace

TEST(VXLocalConfiguration, FilesGiveTheirValuesAndDefaultsForTheRest) {
    const std::string folder = base::paths::documents();
    // Takes the Values as a copy, applies one change and returns it, which lets a case start from
    // the defaults and name only the difference.
    const auto with = [](Values v, auto change) {
        change(v);
        return v;
    };
    struct Case {
        const char* name;
        std::optional<std::string> body;  // nullopt: no file at all
        Values expected;
    };
    // Rejected values and bounded ones differ. Sides of -640 or 0, qualities of 7 or -0.1 and
    // reconnect times of 0 or -3 fall back to the default, while a width of 99999999999 is cut to
    // kMaxImageSide. A rate of 8000 matches no mode, so the mode stays 5.
    const std::vector<Case> cases = {
        {"no file", std::nullopt, Values{}},
        {"empty dictionary", "", Values{}},
        {"bit rate 8000 is no mode", section("Voice", "<key>AudioEncodingBitRate</key><integer>8000</integer>"),
         Values{}},
        {"bit rate 12200", section("Voice", "<key>AudioEncodingBitRate</key><integer>12200</integer>"),
         with(Values{}, [](Values& v) { v.mode = 7; })},
        {"bit rate 4750", section("Voice", "<key>AudioEncodingBitRate</key><integer>4750</integer>"),
         with(Values{}, [](Values& v) { v.mode = 0; })},
        {"reconnect 0", section("Connection", "<key>MaxReconnectTimer</key><integer>0</integer>"), Values{}},
        {"reconnect -3", section("Connection", "<key>MaxReconnectTimer</key><integer>-3</integer>"), Values{}},
        {"reconnect 10", section("Connection", "<key>MaxReconnectTimer</key><integer>10</integer>"),
         with(Values{}, [](Values& v) { v.maxReconnectTimer = 10; })},
        {"image section with only a width", section("Image", "<key>ImageWidth</key><integer>640</integer>"),
         with(Values{}, [](Values& v) { v.imageWidth = 640; })},
        {"every entry",
         section("Voice", "<key>AudioEncodingBitRate</key><integer>10200</integer>") +
             section("Image",
                     "<key>ImageQuality</key><real>0.5</real><key>ImageWidth</key><integer>1280</integer>"
                     "<key>ImageHeight</key><integer>720</integer><key>ThumbnailWidth</key><integer>120</integer>"
                     "<key>ThumbnailHeight</key><integer>90</integer><key>ThumbnailQuality</key><real>0.8</real>") +
             section("Connection", "<key>ForceKeepAlive</key><true/><key>MaxReconnectTimer</key><integer>30</integer>") +
             section("Message_Read_Receipt", "<key>isOpenMessageReceipt</key><true/>"),
         Values{6, 1280, 720, 120, 90, 0.5f, 0.8f, true, 30, true}},
        // Bad entries keep their defaults and leave the good ones be.
        {"wrong types",
         section("Voice", "<key>AudioEncodingBitRate</key><string>fast</string>") +
             section("Image", "<key>ImageWidth</key><true/><key>ImageHeight</key><integer>480</integer>") +
             section("Connection", "<key>ForceKeepAlive</key><string>yes</string>"),
         with(Values{}, [](Values& v) { v.imageHeight = 480; })},
        {"negative and zero sides", section("Image", "<key>ImageWidth</key><integer>-640</integer>"
                                                     "<key>ThumbnailHeight</key><integer>0</integer>"),
         Values{}},
        {"huge side is bounded", section("Image", "<key>ImageWidth</key><integer>99999999999</integer>"),
         with(Values{}, [](Values& v) { v.imageWidth = VXLocalConfiguration::kMaxImageSide; })},
        {"quality out of range", section("Image", "<key>ImageQuality</key><real>7</real>"
                                                  "<key>ThumbnailQuality</key><real>-0.1</real>"),
         Values{}},
        {"section that is no dictionary", "<key>Image</key><string>big</string>", Values{}},
        {"numbers as text and reals as integers",
         section("Image", "<key>ImageWidth</key><string>800</string><key>ImageHeight</key><real>600.7</real>"),
         with(Values{}, [](Values& v) {
             // The text "800" is converted to a number, and the real 600.7 loses its fraction
             // instead of being rounded to 601.
             v.imageWidth = 800;
             v.imageHeight = 600;
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = base::files::join(folder, VXLocalConfiguration::kFileName);
        // All cases share one path, so what an earlier case or test left there must go first; "no
        // file" depends on it.
        base::files::remove(path);
        // An empty body is still a present optional: it writes a file with an empty dictionary,
        // whereas nullopt writes none.
        if (c.body) plistFile(folder, *c.body);
        VXLocalConfiguration configuration(path);
        EXPECT_EQ(valuesOf(configuration), c.expected);
    }
}

// Covers an empty file, text that is not XML, and a well-formed list whose root is an array where
// a dictionary is needed.
TEST(VXLocalConfiguration, AFileThatIsNoPropertyListGivesDefaults) {
    for (const std::string text : {"", "not a plist", "<plist version=\"1.0\"><array><integer>1</integer></array></plist>"}) {
        SCOPED_TRACE(text);
        const std::string path = base::files::join(base::paths::documents(), "VXConfig.plist");
        // Fatal, because after a failed write the constructor would read whatever was at the path
        // before.
        ASSERT_TRUE(base::files::writeAtomically(path, text));
        VXLocalConfiguration configuration(path);
        EXPECT_EQ(valuesOf(configuration), Values{});
    }
}

TEST(VXLocalConfiguration, BitRatesMapToTheModesOfAMRNB) {
    // Only exact rates match: 12201 is one away from 12200 and still gives 5, not 7. Since 5 is
    // also the mode of 7950, that result alone does not tell a match from the fallback.
    const std::vector<std::pair<int64_t, int>> table = {
        {4750, 0}, {5150, 1}, {5900, 2}, {6700, 3}, {7400, 4}, {7950, 5}, {10200, 6}, {12200, 7},
        {8000, 5}, {0, 5},    {-4750, 5}, {12201, 5},
    };
    for (auto [rate, mode] : table) {
        SCOPED_TRACE(rate);
        EXPECT_EQ(VXLocalConfiguration::modeForBitRate(rate), mode);
    }
}

TEST(VXLocalConfiguration, SharedInstanceReadsTheBundlesFileAndSettersChangeOnlyMemory) {
    // The app's own resources hold no configuration.
    VXLocalConfiguration& shared = VXLocalConfiguration::sharedInstance();
    EXPECT_EQ(&shared, &VXLocalConfiguration::sharedInstance());
    // Holds only while no earlier code in the process has changed the shared object without a
    // reset.
    EXPECT_EQ(valuesOf(shared), Values{});
    shared.setMaxReconnectTimer(5);
    shared.setIsOpenMessageReceipt(true);
    EXPECT_EQ(shared.maxReconnectTimer(), 5u);
    EXPECT_TRUE(shared.isOpenMessageReceipt());

    // A bundle with a file: read again when tests reset.
    const std::string resources = base::files::join(base::paths::documents(), "resources");
    ASSERT_TRUE(base::files::createDirectories(resources));
    plistFile(resources, section("Connection", "<key>MaxReconnectTimer</key><integer>10</integer>"));
    const char* previous = std::getenv("KQX_RESOURCES");
    // Copied into a string because a later setenv may invalidate the pointer from getenv. The
    // optional keeps "not set" apart from "set to an empty text", which are restored differently.
    const std::optional<std::string> saved = previous ? std::optional<std::string>(previous) : std::nullopt;
    setenv("KQX_RESOURCES", resources.c_str(), 1);
    // Has to come after both the file and the variable are in place. The reference taken above
    // stays valid and now shows the new file's values.
    base::resetForTests();
    EXPECT_EQ(shared.maxReconnectTimer(), 10u);
    // The file has no receipt entry, so false shows that the reset dropped the value set in
    // memory.
    EXPECT_FALSE(shared.isOpenMessageReceipt());
    if (saved)
        setenv("KQX_RESOURCES", saved->c_str(), 1);
    else
        unsetenv("KQX_RESOURCES");
    // Run once more after the variable is restored, so that later tests do not see the 10 from
    // this folder.
    base::resetForTests();
    EXPECT_EQ(shared.maxReconnectTimer(), 64u);
}
