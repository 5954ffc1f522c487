/*
 * Tests the shared audio session: its category, active state, speaker route and record permission.
 * Setters return an empty optional on success and an error otherwise, and they leave an entry in
 * events(). Failures can be scripted with failNext, and the permission follows
 * device.microphoneAccess until a prompt is answered. Because the session is one object for the
 * whole process, tests reset it to start from known state.
 */
#include "platform/device/AudioSession.h"

#include <gtest/gtest.h>

#include "platform/base/NotificationCenter.h"
#include "platform/base/Reset.h"
#include "tests/support/SettingsOverride.h"

using namespace device;

namespace {

class AudioSessionTest : public ::testing::Test {
  protected:
    // Reset on both sides, so a test neither inherits session state nor leaves any behind.
    void SetUp() override { base::resetForTests(); }
    void TearDown() override {
        // Observers are registered under the fixture's address, which is about to become invalid.
        base::NotificationCenter::defaultCenter().removeObserver(this);
        base::resetForTests();
    }
    // Tests go on using this reference after calling resetForTests() halfway, so the reset has to
    // restore the object in place.
    AudioSession& session = AudioSession::sharedInstance();
};

TEST_F(AudioSessionTest, KeepsCategoryActivityAndRouteAndRecordsEachStep) {
    EXPECT_EQ(session.category(), kAudioSessionCategoryPlayback);
    EXPECT_FALSE(session.isActive());
    // Ends on Playback, so the last step is a real change back to the starting category.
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
    // Three categories, one speaker override, one activation and one deactivation.
    EXPECT_EQ(session.events().size(), 6u);
}

TEST_F(AudioSessionTest, DeactivationNotifyingOthersPostsOnce) {
    int posts = 0;
    base::NotificationCenter::defaultCenter().addObserver(this, kAudioSessionOthersMayResumeNotification,
                                                          [&posts](const base::Notification&) { ++posts; });
    ASSERT_FALSE(session.setActive(true).has_value());
    // Deactivating with the option posts the notification before returning, as the count is
    // checked right away.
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
    // The operations are kept as callables because each is made twice: first to hit the scripted
    // failure, then to succeed.
    const std::vector<Case> cases = {
        {AudioSessionOperation::SetCategory,
         [&] { return session.setCategory(kAudioSessionCategoryRecord); }},
        {AudioSessionOperation::OverrideSpeaker, [&] { return session.overrideOutputAudioPort(true); }},
        {AudioSessionOperation::Activate, [&] { return session.setActive(true); }},
    };
    for (const Case& c : cases) {
        // The second call of the previous case succeeded and changed the session, so the state
        // checks need a fresh start.
        base::resetForTests();
        session.failNext(c.operation, {561017, "busy"});
        const std::optional<AudioSessionError> error = c.call();
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->code, 561017);
        // The three states are checked for whichever operation failed, so a failure that touched a
        // neighbouring state would be caught too.
        EXPECT_EQ(session.category(), kAudioSessionCategoryPlayback);
        EXPECT_FALSE(session.isSpeakerOverridden());
        EXPECT_FALSE(session.isActive());
        // A failed attempt is still recorded, marked as not succeeded.
        EXPECT_FALSE(session.events().back().succeeded);
        EXPECT_FALSE(c.call().has_value()) << "a scripted failure hits once";
    }

    ASSERT_FALSE(session.setActive(true).has_value());
    session.failNext(AudioSessionOperation::Deactivate, {1, "in use"});
    // When deactivation fails the session stays active, so the others must not be told they may
    // resume, although the option was given.
    EXPECT_TRUE(session.setActive(false, true).has_value());
    EXPECT_TRUE(session.isActive());
    EXPECT_EQ(session.othersNotifiedCount(), 0);
}

TEST_F(AudioSessionTest, AnUnknownCategoryIsRefused) {
    const std::optional<AudioSessionError> error = session.setCategory("Karaoke");
    ASSERT_TRUE(error.has_value());
    // The message repeats the refused name, which tells the caller what was wrong.
    EXPECT_NE(error->message.find("Karaoke"), std::string::npos);
    EXPECT_EQ(session.category(), kAudioSessionCategoryPlayback);
}

}  // namespace

TEST_F(AudioSessionTest, TheRecordPermissionAnswersAtOnceWhenKnownAndLaterWhenAsked) {
    struct Case {
        const char* setting;
        RecordPermission permission;
        std::vector<bool> answeredAtOnce;
    };
    // An empty answeredAtOnce means the callback is not run during the request. That happens for
    // "undetermined", the one case that brings up the prompt. An unknown word counts as denied.
    const Case cases[] = {
        {"", RecordPermission::Granted, {true}},
        {"granted", RecordPermission::Granted, {true}},
        {"denied", RecordPermission::Denied, {false}},
        {"what", RecordPermission::Denied, {false}},
        {"undetermined", RecordPermission::Undetermined, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        base::resetForTests();
        // The empty row leaves the setting out altogether instead of storing an empty string, and
        // so tests the default, which is granted.
        kqx::testing::SettingsOverride access(
            *c.setting ? std::string(R"({"device.microphoneAccess": ")") + c.setting + "\"}" : std::string("{}"));
        EXPECT_EQ(session.recordPermission(), c.permission);
        std::vector<bool> answers;
        session.requestRecordPermission([&](bool granted) { answers.push_back(granted); });
        EXPECT_EQ(answers, c.answeredAtOnce);
        EXPECT_EQ(session.isRecordPermissionPromptShowing(), c.answeredAtOnce.empty());
    }

    // Undetermined: both askers wait for the person; the answer then stands.
    for (bool granted : {true, false}) {
        SCOPED_TRACE(granted);
        base::resetForTests();
        kqx::testing::SettingsOverride access(R"({"device.microphoneAccess": "undetermined"})");
        std::vector<std::string> answers;
        session.requestRecordPermission([&](bool g) { answers.push_back(std::string("first ") + (g ? "yes" : "no")); });
        // A second request while the prompt is up joins the first. One answer then serves both, in
        // the order they asked.
        session.requestRecordPermission([&](bool g) { answers.push_back(std::string("second ") + (g ? "yes" : "no")); });
        EXPECT_TRUE(answers.empty());
        ASSERT_TRUE(session.answerRecordPermission(granted));
        const std::string word = granted ? "yes" : "no";
        EXPECT_EQ(answers, (std::vector<std::string>{"first " + word, "second " + word}));
        EXPECT_FALSE(session.isRecordPermissionPromptShowing());
        EXPECT_EQ(session.recordPermission(), granted ? RecordPermission::Granted : RecordPermission::Denied);
        // With the prompt gone a contrary answer is refused and cannot overturn the first.
        EXPECT_FALSE(session.answerRecordPermission(!granted));  // no prompt up
        // Starts as the opposite of what is expected, so the check passes only if the callback ran
        // during the call.
        bool again = !granted;
        session.requestRecordPermission([&](bool g) { again = g; });
        EXPECT_EQ(again, granted);
        // Dropping the stored answer lets the "undetermined" setting show through again.
        session.forgetRecordPermissionAnswer();
        EXPECT_EQ(session.recordPermission(), RecordPermission::Undetermined);
    }
}
