/*
 * Checks the push registration layer: what it keeps from launch, which tags it lets through, how
 * tag changes are answered, and which payloads it has received. Tags pass from here to the shared
 * push kit, which holds the current tags and alias. Answers arrive through the main run loop, so a
 * test must drain it before looking at them.
 */
#include "platform/kits/PushRegistration.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/base/RunLoop.h"
#include "platform/kits/Push.h"

using kits::PushRegistration;

namespace {

TEST(PushRegistrationTest, KeepsWhatTheLaunchSets) {
    auto& registration = PushRegistration::shared();
    registration.registerForRemoteNotificationTypes(
        kits::PushNotificationTypeAlert | kits::PushNotificationTypeBadge | kits::PushNotificationTypeSound);
    registration.setupWithOption(nlohmann::json{{"remoteNotification", {{"aps", {{"badge", 1}}}}}},
                                 "3f9d2c7a");
    registration.setLogEnabled(false);

    EXPECT_EQ(registration.registeredTypes(), 7);
    EXPECT_TRUE(registration.isSetUp());
    EXPECT_EQ(registration.appKey(), "3f9d2c7a");
    EXPECT_EQ(registration.launchOptions()["remoteNotification"]["aps"]["badge"], 1);
    EXPECT_FALSE(registration.isLogEnabled());

    // Launch options that are not a JSON object are stored as null, replacing those of the earlier
    // setup.
    registration.setupWithOption(nlohmann::json("not a dictionary"), "3f9d2c7a");
    EXPECT_TRUE(registration.launchOptions().is_null());
    // The three known types together make 7, so 0xFF is cut down to that.
    registration.registerForRemoteNotificationTypes(0xFF);
    EXPECT_EQ(registration.registeredTypes(), 7) << "unknown bits are dropped";
}

TEST(PushRegistrationTest, TheTagFilterKeepsWhatTheServiceAccepts) {
    // Forty letters are the longest accepted run and 41 are refused. The last tag is given its
    // length of 5 because a plain C string would end at the NUL and leave the valid tag "nul".
    const struct {
        std::string tag;
        bool valid;
    } cases[] = {
        {"v2_3_0", true},
        {"v2.3.0", true},
        {"珠宝", true},
        {"a@b!c#d$e&f*g+h=i.j|k", true},
        {std::string(40, 'a'), true},
        {std::string(41, 'a'), false},
        {"", false},
        {"with space", false},
        {"dash-ed", false},
        {"semi;colon", false},
        {std::string("nul\0x", 5), false},
    };
    std::set<std::string> all;
    std::set<std::string> valid;
    for (const auto& c : cases) {
        EXPECT_EQ(PushRegistration::isValidTag(c.tag), c.valid) << c.tag;
        all.insert(c.tag);
        if (c.valid) valid.insert(c.tag);
    }
    EXPECT_EQ(PushRegistration::filterValidTags(all), valid);

    // All 1200 tags are valid by themselves, so the cut to 1000 comes from the limit on the set's
    // size.
    std::set<std::string> many;
    for (int n = 0; n < 1200; ++n) many.insert("t" + std::to_string(n));
    EXPECT_EQ(PushRegistration::filterValidTags(many).size(), 1000u);
}

TEST(PushRegistrationTest, TagsReachThePushKitAndTheAnswerComesLaterOnMain) {
    // The alias is set first because the callback is handed the current alias along with the tags.
    kits::Push::shared().setAlias("10086");
    std::vector<int> codes;
    std::set<std::string> answeredTags;
    // The callback captures locals by reference, so its answers have to be drained before this
    // test returns.
    auto callback = [&](int code, const std::set<std::string>& tags, const std::string& alias) {
        EXPECT_TRUE(base::RunLoop::isMainThread());
        EXPECT_EQ(alias, "10086");
        codes.push_back(code);
        answeredTags = tags;
    };

    // The kit holds the new tags as soon as the call returns; only the answer waits for the run
    // loop.
    PushRegistration::shared().setTags(PushRegistration::filterValidTags({"v2_3_0", "bad tag"}), callback);
    EXPECT_TRUE(codes.empty()) << "never answered from inside the call";
    EXPECT_EQ(kits::Push::shared().tags(), std::set<std::string>{"v2_3_0"});
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(codes, std::vector<int>{kits::PushResultOK});
    EXPECT_EQ(answeredTags, std::set<std::string>{"v2_3_0"});

    // The tag skips the filter here, so the refusal comes from the call itself and reaches the
    // callback as a code.
    PushRegistration::shared().setTags({"bad tag"}, callback);
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(codes.back(), kits::PushResultInvalidTags);
    EXPECT_EQ(kits::Push::shared().tags(), std::set<std::string>{"v2_3_0"})
        << "a refused change changes nothing";

    PushRegistration::shared().setTags({"v2_4_0"}, nullptr);  // the launch sends without a callback
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(kits::Push::shared().tags(), std::set<std::string>{"v2_4_0"});
    // Still two answers: the call with a null callback changed the tags without adding a code.
    EXPECT_EQ(codes.size(), 2u);
}

TEST(PushRegistrationTest, PayloadsAreHandedOverInOrder) {
    auto& registration = PushRegistration::shared();
    registration.handleRemoteNotification({{"aps", {{"alert", "first"}}}});
    registration.handleRemoteNotification({{"businesskey", "chat"}});
    const auto payloads = registration.receivedPayloads();
    ASSERT_EQ(payloads.size(), 2u);
    EXPECT_EQ(payloads[0]["aps"]["alert"], "first");
    EXPECT_EQ(payloads[1]["businesskey"], "chat");
}

}  // namespace
