#include "platform/device/SystemAudio.h"

#include <gtest/gtest.h>
#include <unistd.h>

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
#include "platform/device/PcmFiles.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/SettingsOverride.h"
#include "tests/support/TestEnvironment.h"

namespace {

// SDL's drivers read their environment when audio starts, so the tests that play and record
// through a driver run in a child process of this program, started with that environment:
// the child runs one test of the SystemAudioChild suite, which does nothing elsewhere.
constexpr const char* kChildFolder = "KQX_SYSTEM_AUDIO_CHILD";

// A 2.0-s voice message at 8 kHz: a tone over an offset, so that its first sample is not 0
// and it can be found in the device's output among the silence around it.
std::vector<int16_t> voiceMessageSamples() {
    std::vector<int16_t> samples(16000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(
            3000 + std::lround(8000 * std::sin(2 * std::numbers::pi * 440 * i / 8000.0)));
    return samples;
}

std::vector<int16_t> rawSamples(const std::string& bytes) {
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                          static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
    return samples;
}

// The strength of one frequency in the samples (Goertzel), per sample.
double toneStrength(const std::vector<int16_t>& samples, double hz, double rate) {
    const double k = 2 * std::cos(2 * std::numbers::pi * hz / rate);
    double s1 = 0, s2 = 0;
    for (int16_t x : samples) {
        const double s0 = x + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - k * s1 * s2)) / double(samples.size());
}

class FinishRecorder : public device::AudioPlayerDelegate {
  public:
    void audioPlayerDidFinishPlaying(device::AudioPlayer&, bool successfully) override {
        finished = successfully;
    }
    bool finished = false;
};

TEST(SystemAudioTest, ResamplingByAWholeFactorKeepsEverySourceSampleInPlace) {
    std::vector<int16_t> clip;
    for (int i = 0; i < 800; ++i)
        clip.push_back(static_cast<int16_t>(9000 * std::sin(i * 0.7) + (i % 7) * 100));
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
        char self[4096] = {};
        const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
        if (length <= 0) return false;
        kqx::testing::SettingsOverride system(R"({"device.audio": "system"})");
        // Under ctest this test runs as one shard of several: the child runs its one test whole.
        kqx::testing::ChildProcess child(
            {"/usr/bin/env", "-u", "GTEST_SHARD_INDEX", "-u", "GTEST_TOTAL_SHARDS", "-u",
             "GTEST_SHARD_STATUS_FILE", "SDL_AUDIODRIVER=" + driver,
             "SDL_DISKAUDIOFILE=" + folder_ + "/out.raw",
             "SDL_DISKAUDIOFILEIN=" + (input.empty() ? folder_ + "/none.raw" : input),
             std::string(kChildFolder) + "=" + folder_, std::string(self, size_t(length)),
             "--gtest_filter=SystemAudioChild." + test});
        if (!child.started()) return false;
        const bool ended = child.waitForOutput(std::regex("\\[  (PASSED|FAILED)  \\]"), 120).has_value();
        const int status = child.stopWith(0, 60);
        output_ = child.output();
        return ended && status == 0 && output_.find("[  PASSED  ] 1 test") != std::string::npos;
    }
    std::string folder_;
    std::string output_;
};

TEST_F(SystemAudioDriverTest, AVoiceMessagePlaysThroughTheOutputSampleForSampleAndEndsWhenPlayed) {
    ASSERT_TRUE(runChild("PlaysAVoiceMessage", "disk")) << output_;
    // The device's file: silence while open, the message at 48 kHz; every sixth sample from
    // its first is the message as it was.
    const auto out = rawSamples(base::files::read(folder_ + "/out.raw").value_or(""));
    const auto first = std::find_if(out.begin(), out.end(), [](int16_t v) { return v != 0; });
    ASSERT_NE(first, out.end());
    const auto said = voiceMessageSamples();
    const auto at = static_cast<size_t>(first - out.begin());
    ASSERT_GE(out.size(), at + (said.size() - 1) * 6 + 1);
    for (size_t i = 0; i < said.size(); ++i) ASSERT_NEAR(out[at + i * 6], said[i], 1) << i;
}

TEST_F(SystemAudioDriverTest, ARecordingTakesTheInput) {
    // The input device's file at the recording's rate: a second of a 1-kHz tone.
    std::string tone;
    for (int i = 0; i < 8000; ++i) {
        const auto v =
            static_cast<int16_t>(std::lround(10000 * std::sin(2 * std::numbers::pi * 1000 * i / 8000.0)));
        tone += device::pcm::bytesOf(&v, 1);
    }
    const std::string input = folder_ + "/tone.raw";
    ASSERT_TRUE(base::files::writeAtomically(input, tone));
    ASSERT_TRUE(runChild("RecordsTheInput", "disk", input)) << output_;
    const auto clip = device::pcm::read(base::files::read(folder_ + "/recording.caf").value_or(""));
    ASSERT_TRUE(clip);
    ASSERT_GE(clip->samples.size(), 4000u);
    const std::vector<int16_t> part(clip->samples.begin(), clip->samples.begin() + 4000);
    EXPECT_GT(toneStrength(part, 1000, 8000), 2000);
    EXPECT_LT(toneStrength(part, 440, 8000), 200);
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
    auto player = device::AudioPlayer::createWithData(device::pcm::waveFile(voiceMessageSamples(), 8000));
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
    auto player = device::AudioPlayer::createWithData(device::pcm::waveFile(voiceMessageSamples(), 8000));
    ASSERT_TRUE(player);
    auto delegate = std::make_shared<FinishRecorder>();
    player->setDelegate(delegate);
    ASSERT_TRUE(player->play());
    ASSERT_TRUE(runUntil([&] { return delegate->finished; }));
    EXPECT_EQ(device::AudioOutput::samples().size(), 16000u);
}

}  // namespace
