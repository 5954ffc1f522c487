#include "platform/device/SystemAudio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <regex>

#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/base/RunLoop.h"
#include "platform/device/AudioPlayer.h"
#include "platform/device/AudioRecorder.h"
#include "platform/device/AudioSession.h"
#include "platform/device/CallSpeaker.h"
#include "platform/device/PcmFiles.h"
#include "platform/device/SystemSound.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/SettingsOverride.h"
#include "tests/support/SoundDeviceTesting.h"
#include "tests/support/TestEnvironment.h"

namespace {

// SDL's drivers read their environment when audio starts, so the tests that play and record
// through a driver run in a child process of this program, started with that environment:
// the child runs one test of the SystemAudioChild suite, which does nothing elsewhere.
constexpr const char* kChildFolder = "KQX_SYSTEM_AUDIO_CHILD";

class FinishRecorder : public device::AudioPlayerDelegate {
  public:
    void audioPlayerDidFinishPlaying(device::AudioPlayer&, bool successfully) override { finished = successfully; }
    bool finished = false;
};

TEST(SystemAudioTest, ResamplingByAWholeFactorKeepsEverySourceSampleInPlace) {
    std::vector<int16_t> clip;
    for (int i = 0; i < 800; ++i) clip.push_back(static_cast<int16_t>(9000 * std::sin(i * 0.7) + (i % 7) * 100));
    for (const double from : {8000.0, 16000.0}) {
        SCOPED_TRACE(from);
        const auto up = device::resampleLinear(clip, from, device::SystemAudio::kOutputRate);
        const auto factor = static_cast<size_t>(device::SystemAudio::kOutputRate / from);
        ASSERT_EQ(up.size(), (clip.size() - 1) * factor + 1);
        for (size_t i = 0; i < clip.size(); ++i) ASSERT_EQ(up[i * factor], clip[i]) << i;
        // Between two source samples the line joins them.
        EXPECT_EQ(up[1], std::lround(clip[0] + (clip[1] - clip[0]) / double(factor)));
    }
    // A rate that does not divide keeps the length in proportion.
    EXPECT_EQ(device::resampleLinear(std::vector<int16_t>(44100, 5), 44100, 48000).size(), 47999u);
    EXPECT_TRUE(device::resampleLinear({}, 8000, 48000).empty());
}

TEST(SystemAudioTest, TheStandInIsWhatTestsAndTheTourGetUnlessTheSettingSaysSystem) {
    EXPECT_EQ(device::audioBackend(), device::AudioBackend::StandIn);
    kqx::testing::SettingsOverride standIn(R"({"device.audio": "stand-in"})");
    device::setDefaultAudioBackend(device::AudioBackend::System);
    EXPECT_EQ(device::audioBackend(), device::AudioBackend::StandIn);
    device::setDefaultAudioBackend(device::AudioBackend::StandIn);
}

// --- Through SDL's drivers, in a child process

class SystemAudioDriverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = kqx::testing::sandboxHome() + "/system-audio";
        ASSERT_TRUE(base::files::createDirectories(folder_));
    }
    // Runs the child test with the driver and the system backend; whether it passed.
    bool runChild(const std::string& test, const std::string& driver, const std::string& input = {}) {
        kqx::testing::SettingsOverride system(R"({"device.audio": "system"})");
        auto environment =
            kqx::testing::diskAudioEnvironment(folder_, input.empty() ? folder_ + "/none.raw" : input);
        environment[0] = "SDL_AUDIODRIVER=" + driver;
        environment.push_back(std::string(kChildFolder) + "=" + folder_);
        return kqx::testing::runTestInChild("SystemAudioChild." + test, environment, &output_);
    }
    std::string folder_;
    std::string output_;
};

TEST_F(SystemAudioDriverTest, AVoiceMessagePlaysThroughTheOutputSampleForSampleAndEndsWhenPlayed) {
    ASSERT_TRUE(runChild("PlaysAVoiceMessage", "disk")) << output_;
    // The device's file: silence while open, the message at 48 kHz; every sixth sample from
    // its first is the message as it was.
    kqx::testing::expectClipInDeviceOutput(
        kqx::testing::rawDeviceSamples(base::files::read(folder_ + "/out.raw").value_or("")),
        kqx::testing::soundDeviceVoiceMessage(), 6);
}

TEST_F(SystemAudioDriverTest, ARecordingTakesTheInput) {
    // The input device's file at the recording's rate: a second of a 1-kHz tone.
    const std::string tone = kqx::testing::rawTone(1000, 8000, 1.0);
    const std::string input = folder_ + "/tone.raw";
    ASSERT_TRUE(base::files::writeAtomically(input, tone));
    ASSERT_TRUE(runChild("RecordsTheInput", "disk", input)) << output_;
    const auto clip = device::pcm::read(base::files::read(folder_ + "/recording.caf").value_or(""));
    ASSERT_TRUE(clip);
    ASSERT_GE(clip->samples.size(), 4000u);
    const std::vector<int16_t> part(clip->samples.begin(), clip->samples.begin() + 4000);
    EXPECT_GT(kqx::testing::toneStrength(part, 1000, 8000), 2000);
    EXPECT_LT(kqx::testing::toneStrength(part, 440, 8000), 200);
}

// The device's samples that carry sound.
size_t soundingSamples(const std::vector<int16_t>& output) {
    return static_cast<size_t>(std::count_if(output.begin(), output.end(), [](int16_t v) { return v != 0; }));
}

// Fault: the system's own sounds (a message's, the scanner's) were only recorded.
TEST_F(SystemAudioDriverTest, TheSystemsOwnSoundsPlayTheirBuiltInClips) {
    for (const device::SystemSoundID id : {device::kSystemSoundNewMessage, device::kSystemSoundScanned}) {
        SCOPED_TRACE(id);
        const auto clip = device::SystemSound::systemSoundClip(id);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->sampleRate, 16000);
        ASSERT_TRUE(runChild("PlaysSystemSound" + std::to_string(id), "disk")) << output_;
        kqx::testing::expectClipInDeviceOutput(
            kqx::testing::rawDeviceSamples(base::files::read(folder_ + "/out.raw").value_or("")),
            clip->samples, 3);
    }
    EXPECT_FALSE(device::SystemSound::systemSoundClip(device::kSystemSoundVibrate));
}

// Faults: the session's category had no effect on the device, and a volume set while a sound
// played never reached it. The child plays the message three times: under the record category,
// at volume 0 from its start, and plainly; only the last is heard (the second may sound for
// the device blocks mixed before the volume came: two at most).
TEST_F(SystemAudioDriverTest, TheRecordCategoryAndAVolumeSetWhilePlayingReachTheDevice) {
    ASSERT_TRUE(runChild("PlaysUnderTheCategoryAndVolume", "disk")) << output_;
    const auto output = kqx::testing::rawDeviceSamples(base::files::read(folder_ + "/out.raw").value_or(""));
    const size_t once = kqx::testing::soundDeviceVoiceMessage().size() * 6;
    EXPECT_LE(soundingSamples(output), once + 2 * 1024);
    kqx::testing::expectClipInDeviceOutput(output, kqx::testing::soundDeviceVoiceMessage(), 6);
}

// Fault: a call's frames queued for the device without a bound, so that the delay crept up
// wherever the call's clock ran ahead of the device's.
TEST_F(SystemAudioDriverTest, ACallSpeakerQueuesNoMoreThanThreeFramesForTheDevice) {
    ASSERT_TRUE(runChild("CallSpeakerFloodsTheOutput", "disk")) << output_;
}

TEST_F(SystemAudioDriverTest, WithoutADeviceTheAppSaysSoOnceAndRunsOnTheStandIn) {
    for (const char* driver : {"dummy", "no-such-driver"}) {
        SCOPED_TRACE(driver);
        EXPECT_TRUE(runChild("RunsOnTheStandIn", driver)) << output_;
    }
}

// --- The child's side

class SystemAudioChild : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* folder = std::getenv(kChildFolder);
        if (!folder) GTEST_SKIP() << "run by SystemAudioDriverTest in a child process";
        folder_ = folder;
        // The driver plays in real time: so does the app here.
        base::Clock::useReal();
    }
    void TearDown() override {
        if (!folder_.empty()) base::Clock::useManual();
    }
    static bool runUntil(const std::function<bool()>& done) {
        return base::RunLoop::main().runUntil(done, 60);
    }
    std::string folder_;
};

TEST_F(SystemAudioChild, PlaysAVoiceMessage) {
    ASSERT_EQ(device::audioBackend(), device::AudioBackend::System);
    auto player = device::AudioPlayer::createWithData(device::pcm::waveFile(kqx::testing::soundDeviceVoiceMessage(), 8000));
    ASSERT_TRUE(player);
    auto delegate = std::make_shared<FinishRecorder>();
    player->setDelegate(delegate);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(player->play());
    ASSERT_TRUE(runUntil([&] { return delegate->finished; }));
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The device's clock ran the whole message; the stand-in's output got none of it.
    EXPECT_GE(took, 1.95);
    EXPECT_TRUE(device::AudioOutput::samples().empty());
    EXPECT_EQ(player->isPlaying(), false);
    // The output closes once idle.
    EXPECT_TRUE(runUntil([] { return !device::SystemAudio::shared().isOutputOpen(); }));
}

TEST_F(SystemAudioChild, RecordsTheInput) {
    ASSERT_EQ(device::audioBackend(), device::AudioBackend::System);
    auto recorder = device::AudioRecorder::create(folder_ + "/recording.caf", {});
    ASSERT_TRUE(recorder);
    ASSERT_TRUE(recorder->prepareToRecord());
    ASSERT_TRUE(recorder->record());
    // The recording's time is what the device captured.
    ASSERT_TRUE(runUntil([&] { return recorder->currentTime() >= 0.6; }));
    recorder->stop();
}

TEST_F(SystemAudioChild, PlaysSystemSound1007) {
    ASSERT_EQ(device::audioBackend(), device::AudioBackend::System);
    bool played = false;
    device::SystemSound::playSystemSoundWithCompletion(device::kSystemSoundNewMessage,
                                                       [&] { played = true; });
    ASSERT_TRUE(runUntil([&] { return played; }));
}

TEST_F(SystemAudioChild, PlaysSystemSound1057) {
    ASSERT_EQ(device::audioBackend(), device::AudioBackend::System);
    bool played = false;
    device::SystemSound::playSystemSoundWithCompletion(device::kSystemSoundScanned, [&] { played = true; });
    ASSERT_TRUE(runUntil([&] { return played; }));
}

TEST_F(SystemAudioChild, PlaysUnderTheCategoryAndVolume) {
    ASSERT_EQ(device::audioBackend(), device::AudioBackend::System);
    auto& session = device::AudioSession::sharedInstance();
    const auto playOnce = [&](const std::function<void(device::AudioPlayer&)>& started) {
        auto player = device::AudioPlayer::createWithData(
            device::pcm::waveFile(kqx::testing::soundDeviceVoiceMessage(), 8000));
        ASSERT_TRUE(player);
        auto delegate = std::make_shared<FinishRecorder>();
        player->setDelegate(delegate);
        ASSERT_TRUE(player->play());
        started(*player);
        ASSERT_TRUE(runUntil([&] { return delegate->finished; }));
    };
    ASSERT_FALSE(session.setCategory(device::kAudioSessionCategoryRecord));
    EXPECT_FALSE(session.categoryLetsSoundsPlay());
    playOnce([](device::AudioPlayer&) {});
    ASSERT_FALSE(session.setCategory(device::kAudioSessionCategoryPlayback));
    playOnce([](device::AudioPlayer& player) { player.setVolume(0); });
    playOnce([](device::AudioPlayer&) {});
}

TEST_F(SystemAudioChild, CallSpeakerFloodsTheOutput) {
    ASSERT_EQ(device::audioBackend(), device::AudioBackend::System);
    device::CallSpeaker speaker;
    constexpr size_t kFrames = 200;
    const std::vector<int16_t> tone(device::kCallFrameSamples, 5000);
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < kFrames; ++i) speaker.play(tone);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Whatever the device took meanwhile made room for as many more.
    const auto taken = static_cast<size_t>(std::ceil(took / 0.02)) + 1;
    EXPECT_GE(speaker.framesNotQueued() + device::CallSpeaker::kMaxQueuedFrames + taken, kFrames);
    EXPECT_GT(speaker.framesNotQueued(), 0u);
    speaker.end();
}

TEST_F(SystemAudioChild, RunsOnTheStandIn) {
    ::testing::internal::CaptureStderr();
    const auto first = device::audioBackend();
    const auto second = device::audioBackend();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(first, device::AudioBackend::StandIn);
    EXPECT_EQ(second, device::AudioBackend::StandIn);
    const std::regex line("audio: no sound device[^\n]*; sounds go to the stand-in\n");
    EXPECT_EQ(std::distance(std::sregex_iterator(said.begin(), said.end(), line), std::sregex_iterator()), 1)
        << said;
    // A sound still plays, into the stand-in's output.
    auto player = device::AudioPlayer::createWithData(device::pcm::waveFile(kqx::testing::soundDeviceVoiceMessage(), 8000));
    ASSERT_TRUE(player);
    auto delegate = std::make_shared<FinishRecorder>();
    player->setDelegate(delegate);
    ASSERT_TRUE(player->play());
    ASSERT_TRUE(runUntil([&] { return delegate->finished; }));
    EXPECT_EQ(device::AudioOutput::samples().size(), 16000u);
}

}  // namespace
