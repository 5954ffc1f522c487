/*
 * Exercises a key-value preference store: typed reads of stored JSON, removal, one JSON file per
 * domain, and what survives a restart. Values go in through the standard domain or a named suite.
 * base::resetForTests() then plays the restart, so later reads have to come from what reached
 * disk. The file checks look straight at the preferences folder rather than asking the store.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Files.h"
#include "platform/base/Paths.h"
#include "platform/base/Reset.h"
#include "platform/base/UserDefaults.h"
#include "tests/support/TestEnvironment.h"

using namespace base;
using nlohmann::json;

namespace {

std::string preferencesFile(const std::string& name) {
    return files::join(paths::preferences(), name);
}

// Every file under the sandbox, as paths relative to it.
std::vector<std::string> sandboxFiles() {
    // Takes in the whole sandbox, not just the preferences folder, because a suite name holding
    // ".." could place a file elsewhere.
    std::vector<std::string> found;
    const std::string home = kqx::testing::sandboxHome();
    // Folders are skipped, so directories made along the way do not count as files. The substr
    // offset drops the home prefix plus the separator behind it.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home))
        if (entry.is_regular_file()) found.push_back(entry.path().string().substr(home.size() + 1));
    return found;
}

}  // namespace

// Conversion happens on reading. A string gives its leading number: " 42abc" reads as 42, with the
// space skipped and the tail ignored, and "2.5" as an integer is cut to 2. "YES" is true as a bool
// yet 0 as a number. Containers read as false, 0 and no string.
TEST(UserDefaults, ReadsConvertAsThePhoneDoes) {
    UserDefaults& defaults = UserDefaults::standard();
    struct Case {
        json stored;
        bool asBool;
        int64_t asInteger;
        double asDouble;
        std::optional<std::string> asString;
    } cases[] = {
        {"1", true, 1, 1, "1"},
        {"0", false, 0, 0, "0"},
        {"YES", true, 0, 0, "YES"},
        {" 42abc", true, 42, 42, " 42abc"},
        {"2.5", true, 2, 2.5, "2.5"},
        {true, true, 1, 1, "1"},
        {false, false, 0, 0, "0"},
        {7, true, 7, 7, "7"},
        {2.5, true, 2, 2.5, "2.5"},
        {3.0, true, 3, 3, "3"},
        {json::array({1}), false, 0, 0, std::nullopt},
        {json::object({{"a", 1}}), false, 0, 0, std::nullopt},
    };
    // The same key is reused, so a row also replaces the previous row's value, often one of
    // another type.
    for (const auto& c : cases) {
        defaults.setObject(c.stored, "key");
        EXPECT_EQ(defaults.boolForKey("key"), c.asBool) << c.stored;
        EXPECT_EQ(defaults.integerForKey("key"), c.asInteger) << c.stored;
        EXPECT_DOUBLE_EQ(defaults.doubleForKey("key"), c.asDouble) << c.stored;
        EXPECT_EQ(defaults.stringForKey("key"), c.asString) << c.stored;
        // The typed reads above must leave the stored JSON as it was.
        EXPECT_EQ(defaults.objectForKey("key"), c.stored);
    }
    // Bool and integer reads cannot tell a missing key from a stored false or 0; string and object
    // reads can, through nullopt.
    EXPECT_FALSE(defaults.boolForKey("missing"));
    EXPECT_EQ(defaults.integerForKey("missing"), 0);
    EXPECT_EQ(defaults.stringForKey("missing"), std::nullopt);
    EXPECT_EQ(defaults.objectForKey("missing"), std::nullopt);
}

TEST(UserDefaults, SettingNothingRemoves) {
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setString("token", "vxDeviceToken");
    EXPECT_TRUE(defaults.hasKey("vxDeviceToken"));
    defaults.setString(std::nullopt, "vxDeviceToken");
    EXPECT_FALSE(defaults.hasKey("vxDeviceToken"));
    defaults.setObject(json::array({"a"}), "tags");
    // A default-constructed json is null, which counts as nothing. An empty array would be a
    // value.
    defaults.setObject(json(), "tags");
    EXPECT_FALSE(defaults.hasKey("tags"));
    defaults.setBool(true, "notFirstLaunch");
    defaults.removeObjectForKey("notFirstLaunch");
    EXPECT_FALSE(defaults.hasKey("notFirstLaunch"));
}

TEST(UserDefaults, ValuesSurviveARestart) {
    UserDefaults::standard().setBool(true, "notFirstLaunch");
    UserDefaults::standard().setInteger(12, "lastHomeAnnouncementID");
    UserDefaults::standard().setDouble(1.5, "ratio");
    UserDefaults::suite("1001")->setObject(json::array({"tag"}), "tags");
    UserDefaults::suite("1001")->setString("2026-12-13", "KQRecruitLastOperateTime");
    EXPECT_EQ(UserDefaults::suite("1001"), UserDefaults::suite("1001"));  // one object per name

    // No synchronize() comes before this, so the setters or the reset itself must have got the
    // values to disk. The store objects are fetched again afterwards.
    base::resetForTests();

    EXPECT_TRUE(UserDefaults::standard().boolForKey("notFirstLaunch"));
    EXPECT_EQ(UserDefaults::standard().integerForKey("lastHomeAnnouncementID"), 12);
    EXPECT_EQ(UserDefaults::standard().doubleForKey("ratio"), 1.5);
    auto suite = UserDefaults::suite("1001");
    EXPECT_EQ(suite->objectForKey("tags"), json::array({"tag"}));
    EXPECT_EQ(suite->stringForKey("KQRecruitLastOperateTime"), "2026-12-13");
    EXPECT_FALSE(UserDefaults::suite("1002")->hasKey("tags"));  // suites stay apart
    EXPECT_FALSE(UserDefaults::standard().hasKey("tags"));

    struct stat info {};
    ASSERT_EQ(::stat(preferencesFile("standard.json").c_str(), &info), 0);
    // The mask keeps the permission bits; 0600 lets the owner read and write and gives group and
    // others nothing.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(files::exists(preferencesFile("1001.json")));
    EXPECT_TRUE(UserDefaults::standard().synchronize());
}

// Such names could leave the preferences folder, name a directory or collide with standard.json.
// The suite still works as a memory store, and synchronize() returns false to say nothing was
// saved.
TEST(UserDefaults, SuiteNamesThatAreNoFileNamesStayInMemory) {
    const char* names[] = {"../x", "../../Documents/account", "a/b", "..", ".", "", "standard"};
    for (const char* name : names) {
        auto suite = UserDefaults::suite(name);
        suite->setString("value", "key");
        EXPECT_EQ(suite->stringForKey("key"), "value") << name;
        EXPECT_FALSE(suite->synchronize()) << name;
    }
    EXPECT_TRUE(sandboxFiles().empty());
    EXPECT_FALSE(UserDefaults::standard().hasKey("key"));  // "standard" is not the standard domain
}

TEST(UserDefaults, ADamagedFileIsSetAsideNotOverwritten) {
    // The broken file has to be in place before the first access in this test, since that access
    // is what loads it.
    ASSERT_TRUE(files::writeAtomically(preferencesFile("standard.json"), "{ damaged"));
    EXPECT_FALSE(UserDefaults::standard().hasKey("anything"));
    UserDefaults::standard().setBool(true, "notFirstLaunch");
    // The unreadable bytes are kept under a second name, so the new value can go to standard.json
    // without destroying them.
    EXPECT_EQ(files::read(preferencesFile("standard.json.corrupt")), "{ damaged");
    base::resetForTests();
    EXPECT_TRUE(UserDefaults::standard().boolForKey("notFirstLaunch"));
}

// The caller's pointer keeps the old object usable, but it is cut off from the file and from the
// new object that suite("1001") returns after the reset.
TEST(UserDefaults, ASuiteHeldAcrossAResetNoLongerWrites) {
    auto old = UserDefaults::suite("1001");
    base::resetForTests();
    old->setString("late", "key");
    EXPECT_EQ(old->stringForKey("key"), "late");
    EXPECT_FALSE(UserDefaults::suite("1001")->hasKey("key"));
    EXPECT_FALSE(files::exists(preferencesFile("1001.json")));
}

// Four threads set 25 distinct keys apiece, "k0-0" to "k3-24". If one thread saved a stale copy
// over another's, some of the 100 would be missing after the reset.
TEST(UserDefaults, ConcurrentSetsAreAllKept) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 25; ++i)
                UserDefaults::standard().setInteger(i, "k" + std::to_string(t) + "-" + std::to_string(i));
        });
    }
    // Joining first makes sure the sets are finished before the reset.
    for (auto& thread : threads) thread.join();
    base::resetForTests();
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 25; ++i)
            EXPECT_EQ(
                UserDefaults::standard().integerForKey("k" + std::to_string(t) + "-" + std::to_string(i)), i);
}
