/*
 * Records from a simulated microphone into a CAF file while the test moves the clock by hand. The
 * device.microphone setting picks the source: a WAVE file, a tone or silence. The recorder goes
 * from create through record to stop, and the tests check the file during and after recording, the
 * elapsed time, the meters and the points at which bad input is refused.
 */
#include "platform/device/AudioRecorder.h"

#include <gtest/gtest.h>

#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/base/Paths.h"
#include "platform/device/PcmFiles.h"
#include "tests/support/SettingsOverride.h"

using namespace device;
using kqx::testing::SettingsOverride;

namespace {

// Steps of 37 from -10000 to below 10000, so neighbouring samples differ and a gap or shift in the
// recorded file would show.
std::vector<int16_t> recordingRamp(size_t count) {
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i) samples[i] = static_cast<int16_t>((i * 37) % 20000 - 10000);
    return samples;
}

class FinishLog : public AudioRecorderDelegate {
  public:
    void audioRecorderDidFinishRecording(AudioRecorder&, bool successfully) override {
        finished.push_back(successfully);
    }
    void audioRecorderEncodeErrorDidOccur(AudioRecorder&, const AudioSessionError& error) override {
        errors.push_back(error.message);
    }
    std::vector<bool> finished;
    std::vector<std::string> errors;
};

class AudioRecorderTest : public ::testing::Test {
  protected:
    // Recorders made here share one path, so a test that makes several writes to the same file
    // again. Metering is switched on for the level checks.
    std::shared_ptr<AudioRecorder> make() {
        auto recorder = AudioRecorder::create(path, AudioRecordSettings{});
        EXPECT_TRUE(recorder);
        recorder->setMeteringEnabled(true);
        return recorder;
    }
    std::string path = base::files::join(base::paths::tmp(), "take.caf");
};

TEST_F(AudioRecorderTest, AWaveSourceComesBackSampleExactOnceStopped) {
    // Longer than the 2 s recorded below, so the source does not run out first.
    const std::vector<int16_t> source = recordingRamp(24000);  // 3 s
    // The setting below gives just "voice.wav", which is found in the home folder.
    ASSERT_TRUE(base::files::writeAtomically(base::files::join(base::paths::home(), "voice.wav"),
                                             pcm::waveFile(source, 8000)));
    SettingsOverride microphone(R"({"device.microphone": "voice.wav"})");
    auto recorder = make();
    auto log = std::make_shared<FinishLog>();
    recorder->setDelegate(log);
    ASSERT_TRUE(recorder->prepareToRecord());
    ASSERT_TRUE(recorder->record());
    base::Clock::advance(2.0);
    EXPECT_DOUBLE_EQ(recorder->currentTime(), 2.0);

    // While recording, the file holds whole blocks only and no data size.
    std::optional<pcm::Clip> partial = pcm::read(*base::files::read(path));
    ASSERT_TRUE(partial);
    // 2 s at 8000 Hz are 16000 frames. The integer division drops an unfinished block, and the
    // multiplication turns whole blocks back into frames.
    EXPECT_EQ(partial->frames(), 16000 / AudioRecorder::kBlockFrames * AudioRecorder::kBlockFrames);

    recorder->stop();
    EXPECT_FALSE(recorder->isRecording());
    // The elapsed time goes back to 0 on stop, so a caller who needs the length has to read it
    // before.
    EXPECT_EQ(recorder->currentTime(), 0);
    EXPECT_EQ(log->finished, std::vector<bool>{true});
    const std::string file = *base::files::read(path);
    std::optional<pcm::Clip> clip = pcm::read(file);
    ASSERT_TRUE(clip);
    // Stopping writes the last partial block and completes the file, so the reader no longer sees
    // it as cut short.
    EXPECT_FALSE(clip->cutShort);
    EXPECT_EQ(clip->sampleRate, 8000);
    EXPECT_EQ(clip->samples, std::vector<int16_t>(source.begin(), source.begin() + 16000));
    // 16000 mono frames of 2 bytes are 32000 bytes, with nothing after them.
    EXPECT_EQ(file.size(), pcm::kCafDataStart + 32000);
    // A CAF data chunk opens with a 4-byte type, an 8-byte size and a 4-byte edit count, so its
    // name sits 16 bytes before the first sample.
    EXPECT_EQ(file.substr(pcm::kCafDataStart - 16, 4), "data");
}

// The time recorded reads whole seconds whatever the uptime the clock started at: as a bare
// difference of two readings, 65 s from 77.7 s is 64.99999999999999.
TEST_F(AudioRecorderTest, TheTimeRecordedReadsWholeSecondsAtAnyUptime) {
    for (double uptime : {77.7, 6.4, 40 * 86'400.0 + 0.3}) {
        SCOPED_TRACE(uptime);
        base::Clock::useManualAt(uptime);
        auto recorder = make();
        ASSERT_TRUE(recorder->record());
        base::Clock::advance(65);
        // Exact comparison on purpose: EXPECT_DOUBLE_EQ allows a few units in the last place and
        // would accept 64.99999999999999.
        EXPECT_EQ(recorder->currentTime(), 65.0);
        recorder->stop();
    }
}

TEST_F(AudioRecorderTest, MetersFollowTheSourceLevel) {
    struct Case {
        const char* settings;
        double decibels;
    };
    // Levels are in decibels relative to full scale: 0 is the loudest, and -160 is the floor that
    // stands for silence.
    const Case cases[] = {
        {R"({"device.microphone": "silence"})", -160},
        {R"({"device.microphone": "tone", "device.microphoneToneLevel": -80})", -80},
        {R"({"device.microphone": "tone", "device.microphoneToneLevel": -20})", -20},
        {R"({"device.microphone": "tone", "device.microphoneToneLevel": 0})", 0},
        // Without the person's leave only silence comes in.
        {R"({"device.microphone": "tone", "device.microphoneToneLevel": 0, "device.microphoneAccess": "denied"})",
         -160},
        {R"({"device.microphone": "tone", "device.microphoneToneLevel": 0,
             "device.microphoneAccess": "undetermined"})",
         -160},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        SettingsOverride microphone(c.settings);
        auto recorder = make();
        EXPECT_EQ(recorder->averagePowerForChannel(0), -160) << "nothing measured yet";
        // Recording starts even when access is denied or undetermined; the refusal shows in the
        // level, not in the return value.
        ASSERT_TRUE(recorder->record());
        base::Clock::advance(0.5);
        // Takes a fresh reading from what has come in; averagePowerForChannel reports that
        // reading.
        recorder->updateMeters();
        EXPECT_NEAR(recorder->averagePowerForChannel(0), c.decibels, 0.5);
        recorder->stop();
    }
}

TEST_F(AudioRecorderTest, UnusableSettingsAndSourcesFail) {
    AudioSessionError error;
    AudioRecordSettings stereo;
    stereo.numberOfChannels = 2;
    // Stereo and float formats are turned down at creation, as is an empty path. The error
    // argument may be left out, as the calls below do.
    EXPECT_FALSE(AudioRecorder::create(path, stereo, &error));
    EXPECT_FALSE(error.message.empty());
    AudioRecordSettings floats;
    floats.linearPCMIsFloat = true;
    EXPECT_FALSE(AudioRecorder::create(path, floats));
    EXPECT_FALSE(AudioRecorder::create("", AudioRecordSettings{}));

    {
        // A missing source gets past creation and fails when recording starts. The block limits
        // the override, so it does not reach the recorder made after it.
        SettingsOverride microphone(R"({"device.microphone": "missing.wav"})");
        auto recorder = make();
        EXPECT_FALSE(recorder->record());
        EXPECT_FALSE(recorder->isRecording());
    }
    // A folder that does not exist is also noticed late: create succeeds, and preparing or
    // recording fails.
    auto nowhere = AudioRecorder::create(base::files::join(base::paths::home(), "no/such/folder/take.caf"),
                                         AudioRecordSettings{});
    ASSERT_TRUE(nowhere);
    EXPECT_FALSE(nowhere->prepareToRecord());
    EXPECT_FALSE(nowhere->record());
}

TEST_F(AudioRecorderTest, DeleteRemovesOnlyAFinishedRecording) {
    auto recorder = make();
    ASSERT_TRUE(recorder->record());
    base::Clock::advance(0.3);
    // Refused while the recorder is still writing the file; after stop() the same call succeeds
    // and the file is gone.
    EXPECT_FALSE(recorder->deleteRecording());
    recorder->stop();
    EXPECT_TRUE(recorder->deleteRecording());
    EXPECT_FALSE(base::files::exists(path));
}

}  // namespace
