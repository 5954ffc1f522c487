/*
 * Checks that property lists, read from a file or from bytes in memory, come out as the expected
 * JSON, and that malformed or oversized input gives an empty optional. One XML document serves as
 * the reference: it is read as it stands and again after libplist has turned it into the binary
 * form, and both results must equal the same JSON. Binary lists built by hand then probe how deep
 * and how wide shared arrays may expand.
 */
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/base/Files.h"
#include "platform/base/Paths.h"
#include "platform/base/PropertyList.h"

using namespace base;
using nlohmann::json;

namespace {

const char* kXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>name</key><string>深圳</string>
    <key>count</key><integer>42</integer>
    <key>negative</key><integer>-3</integer>
    <key>ratio</key><real>2.5</real>
    <key>on</key><true/>
    <key>off</key><false/>
    <key>when</key><date>2001-01-01T00:01:00Z</date>
    <key>bytes</key><data>aGVsbG8=</data>
    <key>cities</key>
    <array>
        <dict><key>city</key><string>A</string></dict>
        <string>B</string>
    </array>
</dict>
</plist>
)";

// Two property list types have no JSON counterpart. A date becomes seconds since 1970:
// 2001-01-01T00:00:00Z is 978307200, and the extra minute makes 978307260. Data stays base64 text.
const json kExpected = {
    {"name", "深圳"},      {"count", 42},         {"negative", -3},
    {"ratio", 2.5},        {"on", true},          {"off", false},
    {"when", 978307260.0}, {"bytes", "aGVsbG8="}, {"cities", json::array({json{{"city", "A"}}, "B"})},
};

std::string binaryOf(const char* xml) {
    plist_t root = nullptr;
    plist_from_xml(xml, static_cast<uint32_t>(std::strlen(xml)), &root);
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bytes, &length);
    // The binary form contains zero bytes, so the string is built from the length, and it has to
    // copy the bytes before the library's buffer is freed.
    std::string binary(bytes, length);
    plist_to_bin_free(bytes);
    plist_free(root);
    return binary;
}

// A binary list of `levels` nested arrays, each naming the next one `width` times (the
// format lets one object stand in many places), around a single true.
std::string sharedArrays(uint32_t levels, uint8_t width) {
    std::string data = "bplist00";
    std::vector<uint32_t> offsets;
    // The format stores numbers with the highest byte first: bigEndian(1, 4) appends 00 00 00 01.
    const auto bigEndian = [&data](uint64_t value, int bytes) {
        for (int i = bytes - 1; i >= 0; --i) data.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    // Objects are numbered in the order written, so the last array names the true. With 1 level
    // and width 2, the array starts at offset 8 as A2 and two references to object 1, the true
    // sits at 17 and the offset table begins at 18.
    for (uint32_t level = 0; level < levels; ++level) {
        offsets.push_back(static_cast<uint32_t>(data.size()));
        // The low half of this byte holds the count, so `width` must stay below 15, which would
        // mean that the count follows separately.
        data.push_back(static_cast<char>(0xA0 | width));
        for (uint8_t i = 0; i < width; ++i) bigEndian(level + 1, 4);
    }
    offsets.push_back(static_cast<uint32_t>(data.size()));
    data.push_back('\x09');
    const uint64_t table = data.size();
    for (uint32_t offset : offsets) bigEndian(offset, 4);
    // From here on comes the fixed 32-byte trailer: 6 zero bytes, two sizes of one byte and three
    // numbers of 8 bytes.
    data.append(6, '\0');
    data.push_back(4);  // offset size
    data.push_back(4);  // reference size
    bigEndian(offsets.size(), 8);
    bigEndian(0, 8);  // top object
    bigEndian(table, 8);
    return data;
}

}  // namespace

TEST(PropertyList, XmlAndBinaryReadTheSame) {
    const std::string xmlPath = files::join(paths::tmp(), "Config.plist");
    const std::string binaryPath = files::join(paths::tmp(), "Config-binary.plist");
    ASSERT_TRUE(files::writeAtomically(xmlPath, kXml));
    ASSERT_TRUE(files::writeAtomically(binaryPath, binaryOf(kXml)));
    std::optional<json> fromXml = readPropertyList(xmlPath);
    std::optional<json> fromBinary = readPropertyList(binaryPath);
    ASSERT_TRUE(fromXml);
    ASSERT_TRUE(fromBinary);
    EXPECT_EQ(*fromXml, kExpected);
    EXPECT_EQ(*fromBinary, kExpected);
}

TEST(PropertyList, ATopLevelArray) {
    std::optional<json> list = propertyListFromData(
        R"(<?xml version="1.0"?><plist version="1.0"><array><string>a</string><integer>1</integer></array></plist>)");
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, json::array({"a", 1}));
}

TEST(PropertyList, WhatIsNoPropertyListReadsAsNothing) {
    const char* bad[] = {
        "",
        "not a plist at all",
        "<?xml version=\"1.0\"?><plist><dict><key>a</key>",
        "bplist00\x01\x02\x03",
        "{\"json\": true}",
    };
    for (const char* data : bad) EXPECT_FALSE(propertyListFromData(data).has_value()) << data;
    EXPECT_FALSE(readPropertyList(files::join(paths::tmp(), "missing.plist")).has_value());
}

// A damaged binary list whose dictionary key holds a character the key's stored length
// does not count; reading that key used to abort the process inside the library.
TEST(PropertyList, ADamagedBinaryKeyNeverAborts) {
    // The explicit length is needed because the data holds zero bytes, at which a plain C string
    // would end.
    const std::string damaged(
        "\x62\x70\x6c\x69\x73\x74\x30\x30\xd2\x01\x02\x03\x0b\x51\x61\x6e"
        "\x66\xa5\x04\x05\x06\x07\x08\x10\x01\x23\x2d\x04\x00\x00\x00\x00"
        "\x00\x00\x09\x42\x68\x69\xd1\x09\x0a\x51\x78\x51\xf9\x13\xff\xff"
        "\xff\xff\xff\xff\xff\xd1\xfb\x08\x0d\x0f\x11\x17\x19\x22\x23\x26"
        "\x29\x23\x2d\x2c\x2c\x2c\x2c\x2c\x2c\x2c\x2c\x2c\x00\x1e\x00\x00"
        "\x2c\x2c\x2c\x32\x2c\x2c\x2c\x2c\x2c\x2c\x2c\x2c\x2c\x2c\x2c\x2c"
        "\x2c\x2c\xff\x2c\x00\x00\x00\x00\x5b\x00\x01\x01\x00\x00\x00\x00"
        "\x00\x00\x00\x0c\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
        "\x00\x00\x00\x37",
        132);
    std::optional<json> read = propertyListFromData(damaged);
    // Refusing the data and reading part of it are both accepted; what matters is that the call
    // returns.
    if (read) EXPECT_TRUE(read->is_object() || read->is_array());
}

TEST(PropertyList, BinaryListsThatExpandBeyondAnyResourceReadAsNothing) {
    struct Case {
        const char* name;
        uint32_t levels;
        uint8_t width;
        bool reads;
    };
    // Sharing lets small input grow huge: 12 levels of width 3 end in 3^12 = 531441 values,
    // although the data holds just 13 objects.
    const Case cases[] = {
        {"one array named twice on each of 4 levels", 4, 2, true},
        {"nested as deep as allowed", 128, 1, true},
        {"nested deeper", 129, 1, false},
        {"a chain of 100000 arrays", 100'000, 1, false},
        {"2^40 values from 400 bytes", 40, 2, false},
        {"3^12 values", 12, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<json> list = propertyListFromData(sharedArrays(c.levels, c.width));
        ASSERT_EQ(list.has_value(), c.reads);
        if (!list) continue;
        json expected = true;
        // Builds the value from the inside out, each pass making `width` copies of the last
        // result: width 2 gives [true,true], then [[true,true],[true,true]].
        for (uint32_t level = 0; level < c.levels; ++level) expected = json::array_t(c.width, expected);
        EXPECT_EQ(*list, expected);
    }
}
