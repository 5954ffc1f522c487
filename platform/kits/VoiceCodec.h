#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct OpusEncoder;
struct OpusDecoder;

namespace kits {

// Entry 7 of the voice engine's codec table, the one calls use: Opus for speech (the VoIP
// application, the voice signal), 16 kHz mono, 320-sample (20-ms) frames, 32,000 bit/s. Its
// packets are wideband speech-mode packets of 20 ms.
inline constexpr int kVoiceCodecEntry = 7;
inline constexpr int kVoiceCodecSampleRate = 16000;
inline constexpr int kVoiceCodecFrameSamples = 320;
inline constexpr int kVoiceCodecBitRate = 32000;
// The largest packet Opus makes of one frame.
inline constexpr size_t kVoiceCodecMaxPacket = 1275;

// The encoder of one sending channel. Not thread-safe.
class VoiceEncoder {
  public:
    VoiceEncoder();
    ~VoiceEncoder();
    VoiceEncoder(const VoiceEncoder&) = delete;
    VoiceEncoder& operator=(const VoiceEncoder&) = delete;

    // One packet of kVoiceCodecFrameSamples samples; empty when the codec failed.
    [[nodiscard]] std::string encode(const int16_t* frame);
    // Forgets what earlier frames left in the encoder, as a new channel starts.
    void reset();

  private:
    OpusEncoder* encoder_ = nullptr;
};

// The decoder of one receiving channel. Not thread-safe.
class VoiceDecoder {
  public:
    VoiceDecoder();
    ~VoiceDecoder();
    VoiceDecoder(const VoiceDecoder&) = delete;
    VoiceDecoder& operator=(const VoiceDecoder&) = delete;

    // One frame of kVoiceCodecFrameSamples samples. An empty packet asks the decoder to
    // conceal a lost one from what it heard before; so does a packet it cannot decode.
    [[nodiscard]] std::vector<int16_t> decode(std::string_view packet);
    void reset();

  private:
    OpusDecoder* decoder_ = nullptr;
};

// Whether the bytes are one well-formed Opus packet of exactly one 20-ms frame's duration.
[[nodiscard]] bool isVoiceCodecPacket(std::string_view packet);

}  // namespace kits
