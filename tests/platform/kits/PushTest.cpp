/*
 * Checks that the push kit's one shared object gives back the alias, tags, badge and device token
 * it is handed, that a reset empties it again, and that alias writes from several threads leave
 * one whole value. The tests all work on that same object, and the first expects to find it empty.
 */
#include "platform/kits/Push.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/base/Reset.h"

namespace {

TEST(PushTest, KeepsWhatTheAppHandsIt) {
    auto& push = kits::Push::shared();
    EXPECT_EQ(push.alias(), "");
    EXPECT_FALSE(push.deviceToken().has_value());

    push.setAlias("10086");
    push.setTags({"v2_3_0"});
    push.setBadge(7);
    // The length is passed because the third byte is zero: from the literal alone the string would
    // end after two bytes.
    push.registerDeviceToken(std::string("\x01\xab\x00\xff", 4));

    EXPECT_EQ(push.alias(), "10086");
    EXPECT_EQ(push.tags(), std::set<std::string>{"v2_3_0"});
    EXPECT_EQ(push.badge(), 7);
    EXPECT_EQ(push.deviceToken(), std::string("\x01\xab\x00\xff", 4));
}

TEST(PushTest, ResetForTestsStartsFresh) {
    auto& push = kits::Push::shared();
    push.setAlias("10086");
    push.setBadge(3);
    push.registerDeviceToken("token");

    base::resetForTests();

    EXPECT_EQ(push.alias(), "");
    EXPECT_TRUE(push.tags().empty());
    EXPECT_EQ(push.badge(), 0);
    EXPECT_FALSE(push.deviceToken().has_value());
}

TEST(PushTest, AliasMayBeSetFromManyThreads) {
    auto& push = kits::Push::shared();
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&push, i] {
            for (int n = 0; n < 200; ++n) push.setAlias(std::to_string(i));
        });
    }
    for (auto& thread : threads) thread.join();
    const std::string alias = push.alias();
    // Each thread writes one digit, 0 to 7, so whichever write lands last, a whole value is one
    // character in that range.
    ASSERT_EQ(alias.size(), 1u);
    EXPECT_GE(alias[0], '0');
    EXPECT_LE(alias[0], '7');
}

}  // namespace
