#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "im/client/VXIMClient.h"
#include "im/client/VXMessage.h"
#include "im/client/VXTextMessage.h"
#include "im/kit/conversation/VXVoicePlayer.h"
#include "im/kit/conversation/VXVoiceRecorder.h"
#include "im/kit/core/VXKitUtility.h"
#include "im/kit/core/VXLocalNotification.h"
#include "im/kit/core/VXSystemSoundPlayer.h"
#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Paths.h"
#include "platform/device/AudioSession.h"
#include "platform/device/LocalNotification.h"
#include "platform/device/PcmFiles.h"
#include "platform/device/SystemSound.h"

namespace {

std::shared_ptr<VXMessage> received(unsigned type, const std::string& targetId) {
    auto message = VXMessage::initWithType(static_cast<VXConversationType>(type), targetId,
                                           VXMessageDirectionReceive, 1, VXTextMessage::messageWithContent("新消息"));
    message->senderUserId = "561207";
    return message;
}

class VXMessageAlertsTest : public ::testing::Test {
  protected:
    void SetUp() override { VXIMClient::sharedVXIMClient().handleAppResume(); }  // in front
    void TearDown() override { base::NotificationCenter::defaultCenter().removeObserver(this); }

    static size_t sounds() { return device::SystemSound::playedSounds().size(); }
    // Lets the sound that plays end.
    static void letTheSoundEnd() { base::Clock::advance(1); }

    VXSystemSoundPlayer& player = VXSystemSoundPlayer::defaultPlayer();
};

TEST_F(VXMessageAlertsTest, TwoMessagesMillisecondsApartSoundOnceAndTheSessionIsLeftInactive) {
    int othersMayResume = 0;
    base::NotificationCenter::defaultCenter().addObserver(
        this, device::kAudioSessionOthersMayResumeNotification, [&](const base::Notification&) { ++othersMayResume; });

    EXPECT_FALSE(player.soundFilePath());
    player.playSoundByMessage(*received(1, "561207"));
    base::Clock::advance(0.005);
    player.playSoundByMessage(*received(1, "561207"));
    ASSERT_EQ(sounds(), 1u);
    EXPECT_EQ(device::SystemSound::playedSounds()[0].file, VXSystemSoundPlayer::defaultSoundPath());
    EXPECT_EQ(player.soundFilePath(), VXSystemSoundPlayer::defaultSoundPath());
    EXPECT_TRUE(player.isPlaying());

    auto& session = device::AudioSession::sharedInstance();
    EXPECT_EQ(session.category(), device::kAudioSessionCategoryPlayAndRecord);
    EXPECT_TRUE(session.isSpeakerOverridden());
    EXPECT_FALSE(session.isActive());
    EXPECT_EQ(othersMayResume, 1);

    // The bundled sound lasts 0.36 s: it still plays at 0.3 s and is over at 0.4 s.
    base::Clock::advance(0.3);
    EXPECT_TRUE(player.isPlaying());
    base::Clock::advance(0.1);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_FALSE(device::SystemSound::disposeSystemSound(player.soundId())) << "disposed when it ended";
    player.playSoundByMessage(*received(1, "561207"));
    EXPECT_EQ(sounds(), 2u);
}

TEST_F(VXMessageAlertsTest, NoSoundForTheConversationOnScreenOrWhileVoiceMessagesPlayOrRecord) {
    player.setIgnoreConversationType(1, "561207");
    player.playSoundByMessage(*received(1, "561207"));
    EXPECT_EQ(sounds(), 0u);
    player.playSoundByMessage(*received(3, "561207"));  // another conversation with the same id
    EXPECT_EQ(sounds(), 1u);
    letTheSoundEnd();
    player.resetIgnoreConversation();
    player.playSoundByMessage(*received(1, "561207"));
    EXPECT_EQ(sounds(), 2u);
    letTheSoundEnd();

    auto& voice = VXVoicePlayer::defaultPlayer();
    ASSERT_TRUE(voice.startPlayVoice(device::pcm::waveFile(std::vector<int16_t>(16000, 1000), 8000)));
    ASSERT_TRUE(voice.isPlaying());
    player.playSoundByMessage(*received(1, "238514"));
    EXPECT_EQ(sounds(), 2u);
    voice.stopPlayVoice();

    auto& recorder = VXVoiceRecorder::defaultVoiceRecorder();
    ASSERT_TRUE(recorder.startRecordWithObserver({}));
    ASSERT_TRUE(recorder.isRecording());
    player.playSoundByMessage(*received(1, "238514"));
    EXPECT_EQ(sounds(), 2u);
    recorder.cancelRecord();

    // In the background the facade posts notices instead; the player stays silent.
    VXIMClient::sharedVXIMClient().handleAppSuspend();
    player.playSoundByMessage(*received(1, "238514"));
    EXPECT_EQ(sounds(), 2u);
    VXIMClient::sharedVXIMClient().handleAppResume();
    player.playSoundByMessage(*received(1, "238514"));
    EXPECT_EQ(sounds(), 3u);
}

TEST_F(VXMessageAlertsTest, TheScreenSetsTheIgnoredConversationWhileMessagesArriveOnAnotherThread) {
    auto message = received(1, "561207");
    std::atomic<bool> done{false};
    std::thread receiving([&] {
        while (!done) player.playSoundByMessage(*message);
    });
    for (int i = 0; i < 2000; ++i) {
        player.setIgnoreConversationType(1, i % 2 ? "561207" : "238514");
        player.resetIgnoreConversation();
    }
    done = true;
    receiving.join();
    player.playSoundByMessage(*message);  // nothing ignored now
    EXPECT_EQ(sounds(), 1u) << "one sound, which swallows the rest until it ends";
}

TEST_F(VXMessageAlertsTest, AMissingSoundFilePlaysNothingAndEndsTheSession) {
    int othersMayResume = 0;
    base::NotificationCenter::defaultCenter().addObserver(
        this, device::kAudioSessionOthersMayResumeNotification, [&](const base::Notification&) { ++othersMayResume; });
    const std::string missing = base::files::join(base::paths::home(), "gone.caf");
    player.setSystemSoundPath(missing);
    player.setSystemSoundPath("");  // ignored
    player.playSoundByMessage(*received(1, "561207"));
    EXPECT_EQ(player.soundFilePath(), missing);
    EXPECT_EQ(sounds(), 0u);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_FALSE(device::AudioSession::sharedInstance().isActive());
    EXPECT_EQ(othersMayResume, 1);
}

TEST_F(VXMessageAlertsTest, ASessionThatRefusesLeavesTheAlertSilent) {
    using Op = device::AudioSessionOperation;
    for (Op refused : {Op::SetCategory, Op::Activate}) {
        auto& session = device::AudioSession::sharedInstance();
        session.failNext(refused, {560557684, "refused"});
        player.playSoundByMessage(*received(1, "561207"));
        EXPECT_EQ(sounds(), 0u);
        EXPECT_FALSE(player.isPlaying());
        EXPECT_FALSE(session.isActive());
    }
}

TEST_F(VXMessageAlertsTest, NoticesAreShownInOrderThroughOneReusedNotification) {
    auto first = VXKitUtility::getNotificationUserInfoDictionary(1, "561207", "561207", "VX:TxtMsg", 11);
    auto second = VXKitUtility::getNotificationUserInfoDictionary(3, "238514", "800001", "VX:ImgMsg", 12);
    ASSERT_TRUE(first && second);
    auto& center = VXLocalNotification::defaultCenter();
    center.postLocalNotification("周师傅:在吗", *first);
    base::Clock::advance(2);
    center.postLocalNotification("金匠群:[图片]", *second);

    const auto shown = device::LocalNotifications::presentedNotifications();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].alertBody, "周师傅:在吗");
    EXPECT_EQ(shown[1].alertBody, "金匠群:[图片]");
    EXPECT_DOUBLE_EQ(shown[1].fireDate - shown[0].fireDate, 2);
    EXPECT_DOUBLE_EQ(shown[1].fireDate, base::Clock::now());
    using Texts = std::map<std::string, std::string>;
    EXPECT_EQ(std::any_cast<Texts>(shown[1].userInfo.at("vx")).at("tId"), "800001");
    for (const auto& notice : shown) {
        EXPECT_EQ(notice.alertAction, "查看");
        EXPECT_EQ(notice.repeatInterval, device::kCalendarUnitDay);
        EXPECT_EQ(notice.timeZone, "Asia/Shanghai");
        EXPECT_EQ(notice.soundName, device::kLocalNotificationDefaultSoundName);
    }
}

}  // namespace
