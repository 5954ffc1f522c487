#include "platform/device/AudioSession.h"

#include <gtest/gtest.h>

#include "platform/base/NotificationCenter.h"
#include "platform/base/Reset.h"

using namespace device;

namespace {

class AudioSessionTest : public ::testing::Test {
  protected:
    void SetUp() override { base::resetForTests(); }
    void TearDown() override {
        base::NotificationCenter::defaultCenter().removeObserver(this);
        base::resetForTests();
    }
    AudioSession& session = AudioSession::sharedInstance();
};

TEST_F(AudioSessionTest, KeepsCategoryActivityAndRouteAndRecordsEachStep) {
    EXPECT_EQ(session.category(), kAudioSessionCategoryPlayback);
    EXPECT_FALSE(session.isActive());
    for (const char* category :
         {kAudioSessionCategoryRecord, kAudioSessionCategoryPlayAndRecord, kAudioSessionCategoryPlayback}) {
        EXPECT_FALSE(session.setCategory(category).has_value());
        EXPECT_EQ(session.category(), category);
    }
    EXPECT_FALSE(session.overrideOutputAudioPort(true).has_value());
    EXPECT_TRUE(session.isSpeakerOverridden());
    EXPECT_FALSE(session.setActive(true).has_value());
    EXPECT_TRUE(session.isActive());
    EXPECT_FALSE(session.setActive(false).has_value());
    EXPECT_FALSE(session.isActive());
    EXPECT_EQ(session.othersNotifiedCount(), 0) << "deactivation without the option tells no one";
    EXPECT_EQ(session.events().size(), 6u);
}

TEST_F(AudioSessionTest, DeactivationNotifyingOthersPostsOnce) {
    int posts = 0;
    base::NotificationCenter::defaultCenter().addObserver(this, kAudioSessionOthersMayResumeNotification,
                                                          [&posts](const base::Notification&) { ++posts; });
    ASSERT_FALSE(session.setActive(true).has_value());
    ASSERT_FALSE(session.setActive(false, /*notifyOthersOnDeactivation=*/true).has_value());
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(session.othersNotifiedCount(), 1);
    ASSERT_FALSE(session.setActive(true, /*notifyOthersOnDeactivation=*/true).has_value());
    EXPECT_EQ(posts, 1) << "the option matters only when deactivating";
}

TEST_F(AudioSessionTest, ScriptedFailuresHitOnceAndLeaveTheStateAlone) {
    struct Case {
        AudioSessionOperation operation;
        std::function<std::optional<AudioSessionError>()> call;
    };
    const std::vector<Case> cases = {
        {AudioSessionOperation::SetCategory,
         [&] { return session.setCategory(kAudioSessionCategoryRecord); }},
        {AudioSessionOperation::OverrideSpeaker, [&] { return session.overrideOutputAudioPort(true); }},
        {AudioSessionOperation::Activate, [&] { return session.setActive(true); }},
    };
    for (const Case& c : cases) {
        base::resetForTests();
        session.failNext(c.operation, {561017, "busy"});
        const std::optional<AudioSessionError> error = c.call();
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->code, 561017);
        EXPECT_EQ(session.category(), kAudioSessionCategoryPlayback);
        EXPECT_FALSE(session.isSpeakerOverridden());
        EXPECT_FALSE(session.isActive());
        EXPECT_FALSE(session.events().back().succeeded);
        EXPECT_FALSE(c.call().has_value()) << "a scripted failure hits once";
    }

    ASSERT_FALSE(session.setActive(true).has_value());
    session.failNext(AudioSessionOperation::Deactivate, {1, "in use"});
    EXPECT_TRUE(session.setActive(false, true).has_value());
    EXPECT_TRUE(session.isActive());
    EXPECT_EQ(session.othersNotifiedCount(), 0);
}

TEST_F(AudioSessionTest, AnUnknownCategoryIsRefused) {
    const std::optional<AudioSessionError> error = session.setCategory("Karaoke");
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->message.find("Karaoke"), std::string::npos);
    EXPECT_EQ(session.category(), kAudioSessionCategoryPlayback);
}

}  // namespace
