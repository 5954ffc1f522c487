/*
 * Plays WAVE, CAF and MP3 data against a hand-driven clock. base::Clock::advance moves playback
 * forward, AudioOutput keeps the samples that were put out, and a delegate logs how a playback
 * ended. Comparing the three shows whether the right samples came at the right time and whether
 * the end was reported. Data that cannot be used is refused at creation, with a message in the
 * error.
 */
#include "platform/device/AudioPlayer.h"

#include <gtest/gtest.h>

#include "platform/base/Bundle.h"
#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/device/Mp3Files.h"
#include "platform/device/PcmFiles.h"

using namespace device;

namespace {

// Neighbouring samples differ by 53, so a lost, doubled or shifted sample shows up in a
// comparison. Values start at -15000, -14947 and stay below 15000. For small remainders the
// subtraction wraps in size_t, and the cast to int16_t brings the negative number back.
std::vector<int16_t> playbackRamp(size_t count) {
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i) samples[i] = static_cast<int16_t>((i * 53) % 30000 - 15000);
    return samples;
}

// Endings and errors go into separate lists, so a test can tell which callback came and how often.
class PlayLog : public AudioPlayerDelegate {
  public:
    void audioPlayerDidFinishPlaying(AudioPlayer&, bool successfully) override {
        finished.push_back(successfully);
    }
    void audioPlayerDecodeErrorDidOccur(AudioPlayer&, const AudioSessionError& error) override {
        errors.push_back(error.message);
    }
    std::vector<bool> finished;
    std::vector<std::string> errors;
};

// Whatever the uptime the clock starts at (a machine up for days included).
TEST(AudioPlayerTest, AWavePlaysSampleExactAndFinishesOnTheClock) {
    const std::vector<int16_t> samples = playbackRamp(12000);  // 1.5 s
    // A large uptime leaves a double fewer digits for fractions of a second, which could shift the
    // sample count or the finishing time.
    for (double uptime : {0.0, 1.0, 6'000.0, 3 * 86'400.0, 40 * 86'400.0}) {
        SCOPED_TRACE(uptime);
        // The clock is set before the player exists, so playback is timed from this uptime.
        base::Clock::useManualAt(uptime);
        // Output from the previous round would otherwise be counted in this one.
        AudioOutput::clear();
        auto player = AudioPlayer::createWithData(pcm::waveFile(samples, 8000));
        ASSERT_TRUE(player);
        auto log = std::make_shared<PlayLog>();
        player->setDelegate(log);
        EXPECT_DOUBLE_EQ(player->duration(), 1.5);
        ASSERT_TRUE(player->prepareToPlay());
        ASSERT_TRUE(player->play());
        EXPECT_TRUE(player->isPlaying());

        base::Clock::advance(1.0);
        EXPECT_TRUE(player->isPlaying());
        EXPECT_TRUE(log->finished.empty());
        // One second at 8000 Hz.
        EXPECT_EQ(AudioOutput::samples().size(), 8000u);

        base::Clock::advance(0.5);
        EXPECT_FALSE(player->isPlaying());
        EXPECT_EQ(log->finished, std::vector<bool>{true});
        EXPECT_EQ(AudioOutput::samples(), samples);
        base::Clock::advance(5);
        // More time after the end must not report it again.
        EXPECT_EQ(log->finished.size(), 1u);
    }
}

TEST(AudioPlayerTest, ACafRecordingPlaysItsSamples) {
    const std::vector<int16_t> samples = playbackRamp(4000);
    // The header takes the data size in bytes: 4000 samples of 2 bytes make 8000, which play for
    // half a second.
    const std::string caf =
        pcm::cafHeader(8000, 1, samples.size() * 2) + pcm::bytesOf(samples.data(), samples.size());
    auto player = AudioPlayer::createWithData(caf);
    ASSERT_TRUE(player);
    ASSERT_TRUE(player->play());
    base::Clock::advance(0.5);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(AudioOutput::samples(), samples);
}

TEST(AudioPlayerTest, DataCutShortFailsWhenTheCutIsReached) {
    const std::vector<int16_t> samples = playbackRamp(8000);
    std::string wave = pcm::waveFile(samples, 8000);
    // Removes 8000 bytes, or 4000 samples, while the header still announces 8000 samples. The
    // player is created all the same and runs into the gap at 0.5 s, between the two advances
    // below.
    wave.resize(wave.size() - 8000);  // the last half second is missing
    auto player = AudioPlayer::createWithData(wave);
    ASSERT_TRUE(player);
    auto log = std::make_shared<PlayLog>();
    player->setDelegate(log);
    ASSERT_TRUE(player->play());
    base::Clock::advance(0.49);
    EXPECT_TRUE(log->errors.empty());
    base::Clock::advance(0.02);
    EXPECT_EQ(log->errors.size(), 1u);
    // The error takes the place of the finish callback; they do not both come.
    EXPECT_TRUE(log->finished.empty());
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(AudioOutput::samples(), std::vector<int16_t>(samples.begin(), samples.begin() + 4000));
}

TEST(AudioPlayerTest, UnreadableDataFailsToCreate) {
    const std::string wave = pcm::waveFile(playbackRamp(100), 8000);
    std::string eightBit = wave;
    // In the usual WAVE layout offset 34 holds the bits per sample, so the header now claims 8-bit
    // sound.
    eightBit[34] = 8;
    const std::string cases[] = {"", "#!AMR\n\x3c", "RIFF", wave.substr(0, 30), eightBit, "caff\0\1\0\0"};
    for (const std::string& data : cases) {
        // Declared inside the loop, so a message from one case cannot pass for the next one's.
        AudioSessionError error;
        EXPECT_FALSE(AudioPlayer::createWithData(data, &error)) << data.size();
        EXPECT_FALSE(error.message.empty());
    }
    EXPECT_FALSE(AudioPlayer::createWithContentsOfFile("/no/such/file.wav"));
}

TEST(AudioPlayerTest, StopAndReleaseEndPlaybackSilently) {
    auto log = std::make_shared<PlayLog>();
    auto player = AudioPlayer::createWithData(pcm::waveFile(playbackRamp(8000), 8000));
    player->setDelegate(log);
    ASSERT_TRUE(player->play());
    base::Clock::advance(0.25);
    player->stop();
    EXPECT_FALSE(player->isPlaying());
    // 0.25 s at 8000 Hz.
    EXPECT_EQ(AudioOutput::samples().size(), 2000u);

    ASSERT_TRUE(player->play());
    // Released while playing; the advance past the clip's end must then find nothing left to
    // finish.
    player.reset();
    base::Clock::advance(2);
    EXPECT_TRUE(log->finished.empty());
    EXPECT_EQ(AudioOutput::played().size(), 2u);
    // The second play() opened an entry of its own, empty because the clock did not move before
    // the release.
    EXPECT_TRUE(AudioOutput::played()[1].samples.empty());
}

// A missing resource and an unreadable file both give an empty string, which the callers' first
// assertion on the data catches.
std::string callRingBytes(const std::string& name) {
    const auto path = base::Bundle::main().pathForResource("Vexaro.bundle/voip/" + name);
    return path ? base::files::read(*path).value_or("") : "";
}

// The ring-back tone: 450 Hz for one second, then four seconds of silence.
TEST(AudioPlayerTest, AnMp3RingDecodesToItsToneAndLoopsUntilStopped) {
    const std::string ring = callRingBytes("voip_calling_ring.mp3");
    ASSERT_TRUE(mp3::looksLikeMp3(ring));
    std::string why;
    const auto clip = mp3::read(ring, &why);
    ASSERT_TRUE(clip) << why;
    EXPECT_EQ(clip->sampleRate, 16000);
    EXPECT_EQ(clip->channels, 1);
    EXPECT_NEAR(clip->duration(), 5.0, 0.1);
    const size_t second = 16000;
    // Measures from 0.25 s to 0.75 s, clear of the edges of the tone. The next line measures from
    // 2 s to 4 s, well inside the silence.
    EXPECT_GT(pcm::averagePowerDecibels(clip->samples.data() + second / 4, second / 2), -12);
    EXPECT_LT(pcm::averagePowerDecibels(clip->samples.data() + 2 * second, 2 * second), -60);

    auto player = AudioPlayer::createWithData(ring);
    ASSERT_TRUE(player);
    // -1 repeats the clip until stop() is called.
    player->setNumberOfLoops(-1);
    ASSERT_TRUE(player->play());
    base::Clock::advance(12);
    EXPECT_TRUE(player->isPlaying());
    // Passes of about 5 s start near 0, 5 and 10 s, so the third is running at 12 s.
    EXPECT_EQ(AudioOutput::played().size(), 3u);
    player->stop();
    base::Clock::advance(10);
    EXPECT_EQ(AudioOutput::played().size(), 3u);
}

TEST(AudioPlayerTest, AnMp3CutShortPlaysWhatItHoldsAndGarbageFailsToCreate) {
    const std::string ring = callRingBytes("voip_call.mp3");
    const auto whole = mp3::read(ring);
    ASSERT_TRUE(whole);
    const auto half = mp3::read(ring.substr(0, ring.size() / 2));
    ASSERT_TRUE(half);
    // Half the bytes should hold roughly half the frames. The bounds are loose because the cut can
    // fall inside an MP3 frame.
    EXPECT_GT(half->frames(), whole->frames() / 3);
    EXPECT_LT(half->frames(), whole->frames());

    const std::string cases[] = {"ID3", "ID3\x04\0\0\0\0\0\0" + std::string(300, 'x'),
                                 "\xFF\xFB" + std::string(2000, '\x55'), ring.substr(0, 40)};
    for (const std::string& data : cases) {
        SCOPED_TRACE(data.size());
        AudioSessionError error;
        EXPECT_FALSE(AudioPlayer::createWithData(data, &error));
        EXPECT_FALSE(error.message.empty());
    }
}

}  // namespace
