/*
 * Wraps the Opus library for mono voice frames of a fixed length. Each encoder or decoder owns one
 * library state, which carries over from frame to frame, so packets of a stream must go through
 * the same object in order. Errors are not reported as codes: encoding yields an empty packet,
 * decoding a concealed or silent frame. The packet check at the end needs no codec state.
 */
#include "platform/kits/VoiceCodec.h"

#include <opus/opus.h>

namespace kits {

VoiceEncoder::VoiceEncoder() {
    int error = OPUS_OK;
    encoder_ = opus_encoder_create(kVoiceCodecSampleRate, 1, OPUS_APPLICATION_VOIP, &error);
    // A null encoder_ marks a failed creation; the other methods test for it, and encode then
    // returns an empty packet.
    if (error != OPUS_OK) encoder_ = nullptr;
    reset();
}

VoiceEncoder::~VoiceEncoder() {
    if (encoder_) opus_encoder_destroy(encoder_);
}

// The constructor relies on this call to apply the bit rate and signal type, so they cannot be
// dropped from here without setting them there.
void VoiceEncoder::reset() {
    if (!encoder_) return;
    opus_encoder_ctl(encoder_, OPUS_RESET_STATE);
    opus_encoder_ctl(encoder_, OPUS_SET_BITRATE(kVoiceCodecBitRate));
    opus_encoder_ctl(encoder_, OPUS_SET_SIGNAL(OPUS_SIGNAL_VOICE));
}

// frame must point to 320 readable samples; the length cannot be checked here. At 32,000 bit/s a
// 20-ms packet averages about 80 bytes, far below the buffer's size.
std::string VoiceEncoder::encode(const int16_t* frame) {
    if (!encoder_) return {};
    unsigned char packet[kVoiceCodecMaxPacket];
    const opus_int32 bytes =
        opus_encode(encoder_, frame, kVoiceCodecFrameSamples, packet, static_cast<opus_int32>(sizeof packet));
    if (bytes <= 0) return {};
    // Built with an explicit length because a packet may contain zero bytes.
    return {reinterpret_cast<const char*>(packet), static_cast<size_t>(bytes)};
}

VoiceDecoder::VoiceDecoder() {
    int error = OPUS_OK;
    decoder_ = opus_decoder_create(kVoiceCodecSampleRate, 1, &error);
    if (error != OPUS_OK) decoder_ = nullptr;
}

VoiceDecoder::~VoiceDecoder() {
    if (decoder_) opus_decoder_destroy(decoder_);
}

void VoiceDecoder::reset() {
    if (decoder_) opus_decoder_ctl(decoder_, OPUS_RESET_STATE);
}

std::vector<int16_t> VoiceDecoder::decode(std::string_view packet) {
    std::vector<int16_t> frame(kVoiceCodecFrameSamples, 0);
    if (!decoder_) return frame;
    const auto* data = reinterpret_cast<const unsigned char*>(packet.data());
    // An empty packet skips the first decode: the negative error code can never equal 320, so it
    // leads to concealment below.
    int samples = packet.empty() ? OPUS_BAD_ARG
                                 : opus_decode(decoder_, data, static_cast<opus_int32>(packet.size()),
                                               frame.data(), kVoiceCodecFrameSamples, 0);
    // A valid packet of another duration is also replaced: one of 10 ms decodes to 160 samples,
    // not 320.
    if (samples != kVoiceCodecFrameSamples) {
        // Null data asks Opus to conceal a lost frame. If that fails too, the buffer is
        // overwritten with silence, so callers always get 320 samples.
        samples = opus_decode(decoder_, nullptr, 0, frame.data(), kVoiceCodecFrameSamples, 0);
        if (samples != kVoiceCodecFrameSamples) frame.assign(kVoiceCodecFrameSamples, 0);
    }
    return frame;
}

bool isVoiceCodecPacket(std::string_view packet) {
    if (packet.empty() || packet.size() > kVoiceCodecMaxPacket) return false;
    const auto* data = reinterpret_cast<const unsigned char*>(packet.data());
    const auto length = static_cast<opus_int32>(packet.size());
    unsigned char toc = 0;
    // Opus allows at most 48 frames in a packet: 120 ms of 2.5-ms frames.
    const unsigned char* frames[48];
    opus_int16 sizes[48];
    if (opus_packet_parse(data, length, &toc, frames, sizes, nullptr) <= 0) return false;
    // Compares total duration, not frame count: two 10-ms frames make 320 samples and pass, while
    // a 40-ms packet makes 640 and fails.
    return opus_packet_get_nb_samples(data, length, kVoiceCodecSampleRate) == kVoiceCodecFrameSamples;
}

}  // namespace kits
