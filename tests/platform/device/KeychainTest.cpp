/*
 * Checks the keychain, which keeps values by service and account in one JSON file under the home
 * directory, and the vendor identifier, which lives in the user defaults. Entries must survive a
 * reset of the app's state, a damaged file and several threads writing at once. The tests look at
 * the file itself as well as the calls, since its permissions and its set-aside copy are part of
 * what is promised.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Files.h"
#include "platform/base/Paths.h"
#include "platform/base/Reset.h"
#include "platform/base/UserDefaults.h"
#include "platform/device/Keychain.h"

using namespace device;
namespace files = base::files;

namespace {

const char* kService = "com.kqx.app";
const char* kAccount = "deviceIdentifier";

// Built on each call because it depends on the current home directory.
std::string keychainFile() {
    return files::join(base::paths::home(), "Library/Keychain/keychain.json");
}

}  // namespace

TEST(Keychain, AddIfAbsentNeverOverwrites) {
    EXPECT_EQ(Keychain::read(kService, kAccount), std::nullopt);
    EXPECT_TRUE(Keychain::addIfAbsent(kService, kAccount, "first"));
    EXPECT_FALSE(Keychain::addIfAbsent(kService, kAccount, "second"));
    EXPECT_EQ(Keychain::read(kService, kAccount), "first");
    // Service and account must both match. Sharing just one of them finds nothing.
    EXPECT_EQ(Keychain::read(kService, "other"), std::nullopt);
    EXPECT_EQ(Keychain::read("other.service", kAccount), std::nullopt);

    EXPECT_TRUE(Keychain::set(kService, kAccount, "replaced"));
    EXPECT_EQ(Keychain::read(kService, kAccount), "replaced");
    EXPECT_TRUE(Keychain::remove(kService, kAccount));
    // The second removal returns false because the entry is already gone, so the result tells
    // whether something was removed.
    EXPECT_FALSE(Keychain::remove(kService, kAccount));
    EXPECT_EQ(Keychain::read(kService, kAccount), std::nullopt);
}

TEST(Keychain, EntriesOutliveTheAppsStateInAnOwnerOnlyFile) {
    ASSERT_TRUE(Keychain::addIfAbsent(kService, kAccount, "kept"));
    base::UserDefaults::standard().setBool(true, "notFirstLaunch");
    base::resetForTests();
    files::remove(base::paths::preferences());  // the app's own state is gone
    EXPECT_EQ(Keychain::read(kService, kAccount), "kept");
    struct stat info {};
    ASSERT_EQ(::stat(keychainFile().c_str(), &info), 0);
    // The mask leaves just the permission bits. 0600 lets the owner read and write and gives group
    // and others nothing.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(Keychain, ADamagedFileReadsEmptyAndIsSetAsideOnWrite) {
    ASSERT_TRUE(files::createDirectories(files::join(base::paths::home(), "Library/Keychain")));
    // The damage goes from broken JSON through a wrong top level to a wrong service and a wrong
    // value type. Each must read as no entry and still accept a write.
    const std::string damaged[] = {"{ not json", "[1, 2]", R"({"com.kqx.app": "not an object"})",
                                   R"({"com.kqx.app": {"deviceIdentifier": 5}})"};
    for (const std::string& content : damaged) {
        ASSERT_TRUE(files::writeAtomically(keychainFile(), content));
        EXPECT_EQ(Keychain::read(kService, kAccount), std::nullopt) << content;
        EXPECT_TRUE(Keychain::set(kService, kAccount, "fresh")) << content;
        EXPECT_EQ(Keychain::read(kService, kAccount), "fresh") << content;
    }
    // The last two contents have an object at the top level and did not replace the copy, so it
    // still holds the second.
    EXPECT_EQ(files::read(keychainFile() + ".corrupt"), "[1, 2]");  // the last one that was not JSON
}

TEST(Keychain, ConcurrentAddsLeaveOneWinner) {
    std::atomic<int> winners = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t, &winners] {
            // Looking and adding must be one step. If two threads could both find the entry
            // absent, more than one would count itself the winner.
            if (Keychain::addIfAbsent(kService, kAccount, "thread" + std::to_string(t))) ++winners;
        });
    // Both the count and the entry are final only once every thread has ended.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(winners.load(), 1);
    EXPECT_TRUE(Keychain::read(kService, kAccount).has_value());
}

TEST(VendorIdentifier, AnUpperCaseUuidKeptInTheStandardDefaults) {
    const std::string first = vendorIdentifier();
    ASSERT_EQ(first.size(), 36u);
    for (size_t i = 0; i < first.size(); ++i) {
        // The dashes split the 36 characters into groups of 8, 4, 4, 4 and 12.
        if (i == 8 || i == 13 || i == 18 || i == 23)
            EXPECT_EQ(first[i], '-');
        else
            EXPECT_TRUE(std::isdigit(first[i]) || (first[i] >= 'A' && first[i] <= 'F')) << first;
    }
    EXPECT_EQ(vendorIdentifier(), first);
    base::resetForTests();
    // Still the same after the reset, so the value is read back from the stored defaults and not
    // just from memory.
    EXPECT_EQ(vendorIdentifier(), first);
    EXPECT_EQ(base::UserDefaults::standard().stringForKey("device.vendorIdentifier"), first);

    // Something that is no identifier is replaced by a fresh one.
    base::UserDefaults::standard().setString("garbage", "device.vendorIdentifier");
    const std::string replaced = vendorIdentifier();
    EXPECT_NE(replaced, first);
    EXPECT_EQ(replaced.size(), 36u);
}
