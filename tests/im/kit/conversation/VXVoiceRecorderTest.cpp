/*
 * Records from simulated microphones through the shared recorder, on a clock the tests advance by
 * hand, and checks the data, the observer calls and the state of the audio session. A start takes
 * the session for recording and writes to a temporary file. A stop closes that file and passes its
 * contents and length to a callback, while a cancel deletes it and tells no one. Both give the
 * session back, inactive and in the playback category. As the recorder is shared, a recording left
 * running would reach into the next test.
 */
#include "im/kit/conversation/VXVoiceRecorder.h"

#include <gtest/gtest.h>

#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/base/Paths.h"
#include "platform/device/AudioSession.h"
#include "platform/device/PcmFiles.h"
#include "tests/support/SettingsOverride.h"

using kqx::testing::SettingsOverride;

namespace {

struct RecorderObserver : VXVoiceRecorderDelegate {
    void VXVoiceAudioRecorderDidFinishRecording(bool success) override { finished.push_back(success); }
    void VXVoiceAudioRecorderEncodeErrorDidOccur(const device::AudioSessionError& error) override {
        errors.push_back(error.message);
    }
    std::vector<bool> finished;
    std::vector<std::string> errors;
};

// A ramp in steps of 91 that wraps within -12000 to 11999. It repeats only after 24000 samples,
// more than the 16000 compared below, so a missing or displaced block cannot go unnoticed.
std::vector<int16_t> microphoneSamples(size_t count) {
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i) samples[i] = static_cast<int16_t>((i * 91) % 24000 - 12000);
    return samples;
}

// The called flag tells a callback that brought empty data from one that did not come. The
// duration of -1 is no real length.
struct Stopped {
    bool called = false;
    std::string data;
    double duration = -1;
};

// Relies on stopRecord calling back before it returns: the lambda writes into a local that is
// handed out straight afterwards.
Stopped stop(VXVoiceRecorder& recorder) {
    Stopped stopped;
    recorder.stopRecord([&stopped](const std::string& data, double duration) {
        stopped = {true, data, duration};
    });
    return stopped;
}

// The recording used to be read while the recorder still ran: the last block, written only
// at the stop, was lost and the data size was still unknown.
TEST(VXVoiceRecorderTest, StoppingHandsOverTheWholeRecordingAndItsLength) {
    const std::vector<int16_t> source = microphoneSamples(40000);  // 5 s
    ASSERT_TRUE(base::files::writeAtomically(base::files::join(base::paths::home(), "speech.wav"),
                                             device::pcm::waveFile(source, 8000)));
    SettingsOverride microphone(R"({"device.microphone": "speech.wav"})");
    auto& recorder = VXVoiceRecorder::defaultVoiceRecorder();
    auto observer = std::make_shared<RecorderObserver>();
    auto& session = device::AudioSession::sharedInstance();

    ASSERT_TRUE(recorder.startRecordWithObserver(observer));
    EXPECT_TRUE(recorder.isRecording());
    EXPECT_EQ(session.category(), device::kAudioSessionCategoryRecord);
    EXPECT_TRUE(session.isActive());
    EXPECT_EQ(recorder.recordTempFileURL(), base::files::join(base::paths::tmp(), "tempAC.caf"));
    // Two seconds take 16000 of the 40000 samples, so the source does not run dry before the stop.
    base::Clock::advance(2.0);

    const Stopped stopped = stop(recorder);
    ASSERT_TRUE(stopped.called);
    EXPECT_DOUBLE_EQ(stopped.duration, 2.0);
    const std::optional<device::pcm::Clip> clip = device::pcm::read(stopped.data);
    ASSERT_TRUE(clip);
    // cutShort would be set if the data ended before the size given in its header, so this shows
    // that the file was closed before it was read.
    EXPECT_FALSE(clip->cutShort);
    EXPECT_EQ(clip->samples, std::vector<int16_t>(source.begin(), source.begin() + 16000));

    EXPECT_FALSE(recorder.isRecording());
    EXPECT_FALSE(recorder.recorder());
    EXPECT_EQ(observer->finished, std::vector<bool>{true});
    EXPECT_FALSE(recorder.voiceRecorderDelegate());
    EXPECT_EQ(session.category(), device::kAudioSessionCategoryPlayback);
    EXPECT_FALSE(session.isActive());
    EXPECT_EQ(session.othersNotifiedCount(), 1);
}

TEST(VXVoiceRecorderTest, WithoutARecordingStopAndCancelDoNothingButResetTheSession) {
    auto& recorder = VXVoiceRecorder::defaultVoiceRecorder();
    auto& session = device::AudioSession::sharedInstance();
    EXPECT_FALSE(stop(recorder).called);
    // These calls return an error, so a false result means success. The session is put into the
    // recording state first, because otherwise the reset by cancelRecord could not be seen.
    ASSERT_FALSE(session.setCategory(device::kAudioSessionCategoryRecord));
    ASSERT_FALSE(session.setActive(true));
    // The false result says there was no recording to cancel; the session is reset all the same.
    EXPECT_FALSE(recorder.cancelRecord());
    EXPECT_EQ(session.category(), device::kAudioSessionCategoryPlayback);
    EXPECT_FALSE(session.isActive());
    EXPECT_EQ(session.othersNotifiedCount(), 1);
}

TEST(VXVoiceRecorderTest, CancellingDiscardsTheRecordingAndItsObserver) {
    auto& recorder = VXVoiceRecorder::defaultVoiceRecorder();
    auto observer = std::make_shared<RecorderObserver>();
    ASSERT_TRUE(recorder.startRecordWithObserver(observer));
    base::Clock::advance(1.0);
    EXPECT_TRUE(recorder.cancelRecord());
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_FALSE(base::files::exists(recorder.recordTempFileURL()));
    EXPECT_TRUE(observer->finished.empty()) << "the observer was let go before the stop";
    // After the cancel the recorder is idle again, so a stop does not even call back.
    EXPECT_FALSE(stop(recorder).called);
}

TEST(VXVoiceRecorderTest, MetersMapDecibelsOntoZeroToOne) {
    struct Case {
        const char* settings;
        double meter;
    };
    // The meter is (dB + 160) / 160: -80 dB gives 80 / 160 = 0.5 and 0 dB gives 1, while silence
    // counts as -160 dB and gives 0.
    const Case cases[] = {
        {R"({"device.microphone": "silence"})", 0.0},
        {R"({"device.microphone": "tone", "device.microphoneToneLevel": -80})", 0.5},
        {R"({"device.microphone": "tone", "device.microphoneToneLevel": 0})", 1.0},
    };
    auto& recorder = VXVoiceRecorder::defaultVoiceRecorder();
    EXPECT_DOUBLE_EQ(recorder.updateMeters(), 1.0) << "no recorder reads as 0 dB";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        SettingsOverride microphone(c.settings);
        ASSERT_TRUE(recorder.startRecordWithObserver({}));
        base::Clock::advance(0.3);
        // The tolerance of 0.004 corresponds to 0.64 dB on the 160 dB scale.
        EXPECT_NEAR(recorder.updateMeters(), c.meter, 0.004);
        // The stop also frees the shared recorder, so the next case can start with its own
        // microphone.
        EXPECT_TRUE(stop(recorder).called);
    }
}

}  // namespace
