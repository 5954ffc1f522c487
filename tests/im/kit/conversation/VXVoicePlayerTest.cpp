/*
 * Plays voice messages through the shared player on a simulated output, with a clock the tests
 * advance by hand, and checks the samples that came out and who is told about the end. A playback
 * takes the audio session and the proximity sensor, then ends in one of three ways: it runs out,
 * which calls the observer and may post a notice; it hits a decode error, which calls only the
 * error callback; or it is stopped, which calls no one. Player, session and sensor are shared, and
 * there is no TearDown, so each test brings its own playback to an end.
 */
#include "im/kit/conversation/VXVoicePlayer.h"

#include <gtest/gtest.h>

#include <mutex>

#include "im/client/VXIMClient.h"
#include "im/client/VXVoiceMessage.h"
#include "im/kit/conversation/VXVoiceRecorder.h"
#include "platform/base/Clock.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/device/AudioSession.h"
#include "platform/device/PcmFiles.h"
#include "platform/device/Proximity.h"
#include "platform/ui/Application.h"
#include "tests/support/SettingsOverride.h"
#include "tests/support/TestEnvironment.h"

using kqx::testing::SettingsOverride;

namespace {

// Lists rather than flags, so that a callback arriving twice would show. Of an error only the
// message is kept.
struct PlayerObserver : VXVoicePlayerObserver {
    void PlayerDidFinishPlaying(bool success) override { finished.push_back(success); }
    void audioPlayerDecodeErrorDidOccur(const device::AudioSessionError& error) override {
        errors.push_back(error.message);
    }
    std::vector<bool> finished;
    std::vector<std::string> errors;
};

// What "kVXPlayVoiceFinishNotification" brought, from whichever thread posted it.
struct FinishNotices {
    struct Notice {
        int64_t messageId;
        unsigned conversationType;
        std::string targetId;
        bool onMain;
    };
    // The handler captures this, so the object must stay where it is and unregister before it
    // dies.
    FinishNotices() {
        base::NotificationCenter::defaultCenter().addObserver(
            this, kVXPlayVoiceFinishNotification, [this](const base::Notification& note) {
                // The post comes from a background queue while the test thread reads the list, so
                // both sides take the mutex.
                std::lock_guard lock(mutex);
                // A notice without an object is recorded with the id 0, which none of the messages
                // played here has.
                const std::shared_ptr<int64_t> id = note.objectAs<int64_t>();
                notices.push_back({id ? *id : 0, note.value<unsigned>("conversationType"),
                                   note.value<std::string>("targetId"), base::RunLoop::isMainThread()});
            });
    }
    // Runs before the members are destroyed, so the registration is gone before the list and the
    // mutex are.
    ~FinishNotices() { base::NotificationCenter::defaultCenter().removeObserver(this); }
    // Returns a copy made under the lock, which the caller can go through while further notices
    // arrive.
    std::vector<Notice> all() {
        std::lock_guard lock(mutex);
        return notices;
    }
    std::mutex mutex;
    std::vector<Notice> notices;
};

// A ramp in steps of 71 that wraps within -13000 to 12999: it starts -13000, -12929, -12858. It
// repeats only after 26000 samples, so a lost or shifted sample shows up in a comparison.
std::vector<int16_t> voice(size_t count) {
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i) samples[i] = static_cast<int16_t>((i * 71) % 26000 - 13000);
    return samples;
}

class VXVoicePlayerTest : public ::testing::Test {
  protected:
    void SetUp() override { VXIMClient::sharedVXIMClient().init("k7tq2mzr9hvy4"); }
    VXVoicePlayer& player = VXVoicePlayer::defaultPlayer();
    device::AudioSession& session = device::AudioSession::sharedInstance();
};

TEST_F(VXVoicePlayerTest, AWavePlaysSampleExactAndFinishesOnTheClock) {
    const std::vector<int16_t> samples = voice(12000);  // 1.5 s
    auto observer = std::make_shared<PlayerObserver>();
    // The arguments are conversation type, target id, message id, direction (1 sent, 2 received),
    // the data and the observer.
    ASSERT_TRUE(player.playVoice(1, "238514", 41, 1, device::pcm::waveFile(samples, 8000), observer));
    EXPECT_TRUE(player.isPlaying());
    EXPECT_TRUE(session.isActive());
    EXPECT_TRUE(device::Proximity::isMonitoringEnabled());
    EXPECT_EQ(player.messageId(), 41);

    // Stops just short of the end: 12000 samples at 8000 a second last 1.5 s, and the finish must
    // not come at 1.4 s.
    base::Clock::advance(1.4);
    EXPECT_TRUE(observer->finished.empty());
    base::Clock::advance(0.1);
    EXPECT_EQ(observer->finished, std::vector<bool>{true});
    EXPECT_EQ(device::AudioOutput::samples(), samples);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_FALSE(player.audioPlayer());
    EXPECT_FALSE(player.voicePlayerObserver());
    EXPECT_FALSE(session.isActive());
    // The count is compared with a plain 1, so the test relies on a session that has notified no
    // one before.
    EXPECT_EQ(session.othersNotifiedCount(), 1);

    EXPECT_TRUE(device::Proximity::isMonitoringEnabled()) << "the sensor goes off a second later";
    base::Clock::advance(1.0);
    EXPECT_FALSE(device::Proximity::isMonitoringEnabled());
}

TEST_F(VXVoicePlayerTest, TheFinishNoticeIsOnlyForAReceivedMessageInTheForeground) {
    // 800 samples last 0.1 s, exactly the step by which the loop below advances the clock.
    const std::string wave = device::pcm::waveFile(voice(800), 8000);
    FinishNotices notices;
    struct Case {
        int64_t messageId;
        unsigned direction;
        bool background;
    };
    // The notice is posted on a background queue: the silent cases go first, then the one
    // that posts, so that by its arrival any wrong notice would have come too.
    const Case cases[] = {{1, 1, false}, {2, 2, true}, {3, 1, true}, {4, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.messageId);
        // The application is in the background from before the start until after the end of the
        // playback, so the finish falls inside that time.
        if (c.background) ui::Application::shared().enterBackground();
        ASSERT_TRUE(player.playVoice(3, "800001", c.messageId, c.direction, wave, {}));
        base::Clock::advance(0.1);
        EXPECT_FALSE(player.isPlaying());
        if (c.background) ui::Application::shared().enterForeground();
    }
    // The background queue does not follow the manual clock, so this waits for the notice itself.
    ASSERT_TRUE(kqx::testing::waitFor([&] { return !notices.all().empty(); }));
    const auto all = notices.all();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].messageId, 4);
    EXPECT_EQ(all[0].conversationType, 3u);
    EXPECT_EQ(all[0].targetId, "800001");
    EXPECT_FALSE(all[0].onMain);
}

TEST_F(VXVoicePlayerTest, UnreadableDataPlaysNothingAndCutDataEndsInADecodeError) {
    auto observer = std::make_shared<PlayerObserver>();
    // No data at all, an AMR header where WAVE is expected, and a RIFF header with nothing usable
    // behind it: each is refused by the return value alone, without a callback.
    for (const std::optional<std::string>& data :
         {std::optional<std::string>(), std::optional<std::string>("#!AMR\n"),
          std::optional<std::string>("RIFF....WAVE")}) {
        EXPECT_FALSE(player.playVoice(1, "238514", 7, 2, data, observer));
        EXPECT_FALSE(player.isPlaying());
    }
    EXPECT_TRUE(observer->finished.empty());
    EXPECT_TRUE(observer->errors.empty());
    EXPECT_TRUE(device::Proximity::isMonitoringEnabled()) << "stays on until a playback ends";

    FinishNotices notices;
    // One second is 16000 bytes of samples. Without the last 4000 bytes, 6000 samples remain,
    // which last 0.75 s; the clock therefore stops at 0.74 s and again at 0.76 s, on either side
    // of the cut.
    std::string cut = device::pcm::waveFile(voice(8000), 8000);
    cut.resize(cut.size() - 4000);  // the last quarter second is missing
    ASSERT_TRUE(player.playVoice(1, "238514", 8, 2, cut, observer));
    base::Clock::advance(0.74);
    EXPECT_TRUE(observer->errors.empty());
    base::Clock::advance(0.02);
    EXPECT_EQ(observer->errors.size(), 1u);
    EXPECT_TRUE(observer->finished.empty());
    EXPECT_FALSE(player.isPlaying());
    EXPECT_FALSE(session.isActive());
    base::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(notices.all().empty()) << "a decode error posts nothing";
}

TEST_F(VXVoicePlayerTest, StoppingCallsNoOneBack) {
    auto observer = std::make_shared<PlayerObserver>();
    ASSERT_TRUE(player.playVoice(1, "238514", 9, 2, device::pcm::waveFile(voice(16000), 8000), observer));
    base::Clock::advance(0.5);
    player.stopPlayVoice();
    EXPECT_EQ(player.messageId(), -1);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_FALSE(session.isActive());
    // Goes well past the 2 s at which the clip would have ended, and past the second after which
    // the sensor is switched off.
    base::Clock::advance(3);
    EXPECT_TRUE(observer->finished.empty());
    // Half a second at 8000 samples a second: nothing more reached the output after the stop.
    EXPECT_EQ(device::AudioOutput::samples().size(), 4000u);
    EXPECT_FALSE(device::Proximity::isMonitoringEnabled());
}

TEST_F(VXVoicePlayerTest, HoldingThePhoneToTheEarSwitchesToTheReceiver) {
    // Five seconds of sound, and the clock is not advanced, so the playback cannot end while the
    // categories are checked.
    ASSERT_TRUE(player.playVoice(1, "238514", 10, 2, device::pcm::waveFile(voice(40000), 8000), {}));
    device::Proximity::setNear(true);
    device::Proximity::setNear(false);
    device::Proximity::setNear(true);  // still pending: one change for the three
    // The switch is carried out on the main loop, so the category can be read only after the loop
    // has run.
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(player.playerCategory(), device::kAudioSessionCategoryPlayAndRecord);
    EXPECT_EQ(session.category(), device::kAudioSessionCategoryPlayAndRecord);

    device::Proximity::setNear(false);
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(player.playerCategory(), device::kAudioSessionCategoryPlayback);
    EXPECT_EQ(session.category(), device::kAudioSessionCategoryPlayback);
    player.stopPlayVoice();
}

// The whole way of a voice message: recorded, encoded to AMR for sending, decoded on the
// receiving side and played: it plays as long as it was recorded.
TEST_F(VXVoicePlayerTest, ARecordedToneSentAsAMRPlaysAsLongAsItWasRecorded) {
    SettingsOverride microphone(R"({"device.microphone": "tone", "device.microphoneToneLevel": -6})");
    auto& recorder = VXVoiceRecorder::defaultVoiceRecorder();
    ASSERT_TRUE(recorder.startRecordWithObserver({}));
    base::Clock::advance(2.0);
    std::string recording;
    double length = 0;
    // The callback runs before stopRecord returns. The locals it fills by reference are read right
    // after.
    recorder.stopRecord([&](const std::string& data, double duration) {
        recording = data;
        length = duration;
    });
    ASSERT_DOUBLE_EQ(length, 2.0);

    const auto sent = VXVoiceMessage::messageWithAudio(recording, static_cast<int64_t>(length));
    const std::optional<std::string> body = sent->encode();
    ASSERT_TRUE(body);
    // A fresh message that gets its sound from the encoded body alone, so the clip played below
    // has really been through AMR.
    VXVoiceMessage received;
    received.decodeWithData(body);
    const std::optional<std::string>& wave = received.wavAudioData();
    ASSERT_TRUE(wave);

    auto observer = std::make_shared<PlayerObserver>();
    ASSERT_TRUE(player.playVoice(1, "561207", 12, 2, wave, observer));
    // Two seconds are 100 whole AMR frames of 160 samples, so coding adds no padding and the end
    // falls at 2.00 s sharp.
    base::Clock::advance(1.99);
    EXPECT_TRUE(player.isPlaying());
    base::Clock::advance(0.01);
    EXPECT_EQ(observer->finished, std::vector<bool>{true});
    EXPECT_EQ(device::AudioOutput::samples().size(), 16000u);
    const std::vector<int16_t> played = device::AudioOutput::samples();
    // Measures 0.1 s from the middle, one second in. The limit lies 6 dB under the recorded level
    // of -6, which leaves room for the loss in the codec.
    EXPECT_GT(device::pcm::averagePowerDecibels(played.data() + 8000, 800), -12.0) << "the tone came through";
}

}  // namespace
