/*
 * Decodes a whole MP3 held in memory into one clip of 16-bit samples with mpg123. read() sets up
 * the library and a decoder handle, limits its output to 16-bit, then hands it to the decoding
 * loop, which fills the clip block by block. Each failure leaves its reason in the caller's
 * string, if one was given. looksLikeMp3 is independent of this and tests only the first bytes.
 */
#include "platform/device/Mp3Files.h"

#include <mpg123.h>

#include <memory>
#include <mutex>

namespace device::mp3 {

namespace {

// Lets a unique_ptr release the decoder on every return path of read(). The stream is closed
// before the handle is deleted, as the handle is gone afterwards.
struct Mp3HandleCloser {
    void operator()(mpg123_handle* handle) const {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};

// Returns false so that a caller can report the reason and leave in one statement.
bool mp3Failure(std::string* why, const std::string& reason) {
    if (why) *why = reason;
    return false;
}

// Every rate, mono or stereo, always as signed 16-bit samples.
bool askForSixteenBitSamples(mpg123_handle* handle) {
    // Clears the formats the decoder accepts by default; otherwise it could still choose another
    // encoding, and the decoding loop reads its output as int16_t.
    if (mpg123_format_none(handle) != MPG123_OK) return false;
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i) {
        if (mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16) != MPG123_OK)
            return false;
    }
    return true;
}

// The whole file is fed at once, so a later request for more data means the input has ended. On
// failure the clip may be partly filled; read() then drops it.
bool decodeMp3Into(mpg123_handle* handle, std::string_view file, pcm::Clip& clip, std::string* why) {
    if (mpg123_open_feed(handle) != MPG123_OK) return mp3Failure(why, "the decoder does not open");
    if (mpg123_feed(handle, reinterpret_cast<const unsigned char*>(file.data()), file.size()) != MPG123_OK)
        return mp3Failure(why, "the decoder takes no data");
    // Zero until the first format is known. At 44100 Hz in stereo it becomes 300 * 44100 * 2 =
    // 26460000 samples.
    size_t maxSamples = 0;
    int16_t buffer[8192];
    for (;;) {
        size_t done = 0;
        const int result =
            mpg123_read(handle, reinterpret_cast<unsigned char*>(buffer), sizeof buffer, &done);
        // The format is announced before the samples that use it, so a clip with zero channels has
        // not met one yet.
        if (result == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0;
            int encoding = 0;
            mpg123_getformat(handle, &rate, &channels, &encoding);
            // One clip has one format: a stream that changes it midway is not played on.
            if (clip.channels != 0 &&
                (clip.sampleRate != static_cast<double>(rate) || clip.channels != channels))
                break;
            clip.sampleRate = static_cast<double>(rate);
            clip.channels = channels;
            maxSamples =
                static_cast<size_t>(kMaxSeconds * static_cast<double>(rate)) * static_cast<size_t>(channels);
            continue;
        }
        // Samples are kept before the result is judged, because the read that reports the end may
        // still deliver some. The decoder counts bytes: 4608 of them are 2304 samples.
        clip.samples.insert(clip.samples.end(), buffer, buffer + done / sizeof(int16_t));
        // Checked after each block, so the clip passes the limit by at most one buffer, 8192
        // samples, before decoding stops.
        if (clip.samples.size() > maxSamples && maxSamples > 0)
            return mp3Failure(why, "the sound is too long");
        if (result == MPG123_OK) continue;
        if (result == MPG123_NEED_MORE || result == MPG123_DONE) break;
        // A damaged frame after good ones ends the clip there; none before is no sound at all.
        if (clip.samples.empty()) return mp3Failure(why, mpg123_strerror(handle));
        break;
    }
    if (clip.channels == 0 || clip.samples.empty()) return mp3Failure(why, "no MPEG audio frame");
    return true;
}

}  // namespace

// For example, FF FB passes: FB has its top three bits set and layer bits 01. FF F1, as an AAC
// stream in ADTS framing may begin, has layer bits 00 and is refused.
bool looksLikeMp3(std::string_view file) {
    if (file.size() >= 3 && file.substr(0, 3) == "ID3") return true;
    if (file.size() < 2) return false;
    const auto first = static_cast<unsigned char>(file[0]);
    const auto second = static_cast<unsigned char>(file[1]);
    // Frame sync (11 bits), and a layer that is not the reserved 00.
    return first == 0xFF && (second & 0xE0) == 0xE0 && (second & 0x06) != 0;
}

std::optional<pcm::Clip> read(std::string_view file, std::string* why) {
    static std::once_flag initialised;
    // The library must be initialised before a handle is made; call_once makes threads that arrive
    // together wait until that is done.
    std::call_once(initialised, [] { mpg123_init(); });
    int error = MPG123_OK;
    std::unique_ptr<mpg123_handle, Mp3HandleCloser> handle(mpg123_new(nullptr, &error));
    if (!handle) {
        mp3Failure(why, "no MPEG decoder");
        return std::nullopt;
    }
    mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    if (!askForSixteenBitSamples(handle.get())) {
        mp3Failure(why, "the decoder refuses 16-bit samples");
        return std::nullopt;
    }
    pcm::Clip clip;
    if (!decodeMp3Into(handle.get(), file, clip, why)) return std::nullopt;
    return clip;
}

}  // namespace device::mp3
