#include <gtest/gtest.h>

#include <cstdlib>

#include "im/client/VXAMRDataConverter.h"
#include "im/client/VXVoiceMessage.h"
#include "im/kit/conversation/VXConversationViewController.h"
#include "im/kit/conversation/VXVoiceMessageCell.h"
#include "im/kit/conversation/VXVoicePlayer.h"
#include "im/kit/conversation/VXVoiceRecorder.h"
#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/base/RunLoop.h"
#include "platform/device/PcmFiles.h"
#include "platform/ui/ImageView.h"
#include "tests/im/kit/conversation/ConversationScreenFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/SettingsOverride.h"
#include "tests/support/SoundDeviceTesting.h"

namespace {

using conversationtest::ConversationScreenFixture;

// The child's folder: set only in the child process the parent test starts.
constexpr const char* kVoiceOutputChildFolder = "KQX_VOICE_OUTPUT_CHILD";

// A received voice message tapped in the conversation screen, with the system audio backend
// on SDL's disk driver: its 16,000 samples, as the message gives them to the player (its
// stored clip went through AMR), reach the output file in order, at 48 kHz.
TEST(VoiceThroughTheSpeakerTest, AReceivedVoiceMessageTappedPlaysThroughTheOutputSampleForSample) {
    const std::string folder = kqx::testing::sandboxHome() + "/voice-output";
    ASSERT_TRUE(base::files::createDirectories(folder));
    kqx::testing::SettingsOverride system(R"({"device.audio": "system"})");
    std::string output;
    ASSERT_TRUE(kqx::testing::runTestInChild(
        "VoiceThroughTheSpeakerChild.TapsAReceivedVoiceMessage",
        {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + folder + "/out.raw",
         "SDL_DISKAUDIOFILEIN=" + folder + "/none.raw", std::string(kVoiceOutputChildFolder) + "=" + folder},
        &output))
        << output;
    const auto played = device::pcm::read(base::files::read(folder + "/played.wav").value_or(""));
    ASSERT_TRUE(played);
    EXPECT_EQ(played->samples.size(), 16000u);
    kqx::testing::expectClipInDeviceOutput(
        kqx::testing::rawDeviceSamples(base::files::read(folder + "/out.raw").value_or("")), played->samples, 6);
}

// A voice message recorded from the input (a file of a 1-kHz tone for SDL's disk driver):
// the clip it carries, through AMR and back, holds that tone.
TEST(VoiceThroughTheSpeakerTest, ARecordingFromTheInputGivesAVoiceMessageWithItsTone) {
    const std::string folder = kqx::testing::sandboxHome() + "/voice-input";
    ASSERT_TRUE(base::files::createDirectories(folder));
    ASSERT_TRUE(base::files::writeAtomically(folder + "/tone.raw", kqx::testing::rawTone(1000, 8000, 3.0)));
    kqx::testing::SettingsOverride system(R"({"device.audio": "system"})");
    std::string output;
    ASSERT_TRUE(kqx::testing::runTestInChild(
        "VoiceThroughTheSpeakerChild.RecordsAVoiceMessage",
        {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + folder + "/out.raw",
         "SDL_DISKAUDIOFILEIN=" + folder + "/tone.raw", std::string(kVoiceOutputChildFolder) + "=" + folder},
        &output))
        << output;
    const auto clip = device::pcm::read(base::files::read(folder + "/decoded.wav").value_or(""));
    ASSERT_TRUE(clip);
    ASSERT_GE(clip->samples.size(), 8000u);
    const std::vector<int16_t> second(clip->samples.begin() + 1000, clip->samples.begin() + 7000);
    EXPECT_GT(kqx::testing::toneStrength(second, 1000, 8000), 1000);
    EXPECT_LT(kqx::testing::toneStrength(second, 440, 8000), 200);
}

class VoiceThroughTheSpeakerChild : public ConversationScreenFixture {
  protected:
    void SetUp() override {
        if (!std::getenv(kVoiceOutputChildFolder)) GTEST_SKIP() << "run by VoiceThroughTheSpeakerTest in a child";
        set_ = true;
        ConversationScreenFixture::SetUp();
    }
    void TearDown() override {
        if (!set_) return;  // skipped: nothing was set up
        if (!base::Clock::isManual()) base::Clock::useManual();
        ConversationScreenFixture::TearDown();
    }
    bool set_ = false;
};

TEST_F(VoiceThroughTheSpeakerChild, TapsAReceivedVoiceMessage) {
    auto voice = VXVoiceMessage::messageWithAudio(
        device::pcm::waveFile(kqx::testing::soundDeviceVoiceMessage(), 8000), 2);
    auto stored = client().insertMessage(VXConversationTypePrivate, clienttest::kPeer,
                                         std::string(clienttest::kPeer), 0, voice);
    ASSERT_NE(stored, nullptr);
    auto screen = open(VXConversationTypePrivate, clienttest::kPeer);
    const auto& rows = screen->conversationDataRepository();
    int row = -1;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i]->messageId == stored->messageId) row = static_cast<int>(i);
    ASSERT_GE(row, 0);
    auto cell = std::dynamic_pointer_cast<VXVoiceMessageCell>(cellAt(*screen, row));
    ASSERT_NE(cell, nullptr);
    // What the player is given, for the parent to find in the output.
    auto content = std::dynamic_pointer_cast<VXVoiceMessage>(rows[static_cast<size_t>(row)]->content);
    ASSERT_TRUE(content && content->wavAudioData());
    ASSERT_TRUE(base::files::writeAtomically(std::string(std::getenv(kVoiceOutputChildFolder)) + "/played.wav",
                                             *content->wavAudioData()));
    // The device plays in real time; its end comes through the main queue on that clock.
    base::Clock::useReal();
    ASSERT_TRUE(driver_.tap(cell->bubbleBackgroundView()));
    auto& player = VXVoicePlayer::defaultPlayer();
    ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return player.isPlaying(); }, 30));
    EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return !player.isPlaying(); }, 60));
}

TEST_F(VoiceThroughTheSpeakerChild, RecordsAVoiceMessage) {
    base::Clock::useReal();
    auto& recorder = VXVoiceRecorder::defaultVoiceRecorder();
    ASSERT_TRUE(recorder.startRecordWithObserver({}));
    ASSERT_TRUE(base::RunLoop::main().runUntil(
        [&] { return recorder.recorder() && recorder.recorder()->currentTime() >= 1.5; }, 60));
    std::string recording;
    recorder.stopRecord([&](const std::string& data, double) { recording = data; });
    ASSERT_FALSE(recording.empty());
    // As the message carries it: AMR, then back to the WAVE data a player gets.
    auto& converter = VXAMRDataConverter::sharedAMRDataConverter();
    const auto amr = converter.encodeWAVEToAMR(recording, 1, 16);
    ASSERT_TRUE(amr);
    const auto decoded = converter.decodeAMRToWAVE(*amr);
    ASSERT_TRUE(decoded);
    ASSERT_TRUE(base::files::writeAtomically(std::string(std::getenv(kVoiceOutputChildFolder)) + "/decoded.wav",
                                             *decoded));
}

}  // namespace
