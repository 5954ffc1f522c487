#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Voice clips travel as AMR-NB audio in the file storage format ("#!AMR\n" and frames) and
// are recorded and played as 16-bit PCM at 8 kHz, mono. The converter turns PCM (bare or
// inside a CAF file) into AMR, and AMR (bare or inside a 3GP file) into a WAVE file.
//
// It has no state: each conversion creates and releases its own codec state, so calls may
// run on any thread at once. Nothing is ever read outside the given data.
class VXAMRDataConverter {
  public:
    static VXAMRDataConverter& sharedAMRDataConverter();

    // The size of a whole frame, header byte included, of frame type 0 to 7; 0 for others.
    [[nodiscard]] static size_t frameSizeForType(unsigned frameType);
    // Samples every frame holds (20 ms at 8 kHz) and the WAVE header's length.
    static constexpr size_t kSamplesPerFrame = 160;
    static constexpr size_t kWaveHeaderSize = 48;
    // The longest clip decoded: the longest recording (60 s) and a margin for senders whose
    // clock runs late, 50 frames a second. Longer clips from other users are refused unread.
    static constexpr size_t kMaxDecodedSeconds = 65;
    static constexpr size_t kMaxDecodedFrames = kMaxDecodedSeconds * 50;

    // A WAVE file of the decoded frames. The AMR data itself comes back when not even its
    // first frame can be read (a type above 7 or a frame cut short); nothing for empty data,
    // data that is neither AMR nor a 3GP file holding AMR, and a clip of more than
    // kMaxDecodedFrames frames.
    [[nodiscard]] std::optional<std::string> decodeAMRToWAVE(const std::string& amr) const;

    // An AMR file of the PCM at 8 kHz, encoded in the mode of the local configuration.
    // 1 or 2 channels of 8 or 16 bits; other layouts, absent data and data without PCM
    // after its header give nothing. Bytes that do not fill a whole frame are dropped.
    [[nodiscard]] std::optional<std::string> encodeWAVEToAMR(const std::optional<std::string>& wave,
                                                             int32_t channels, int32_t bitsPerSample) const;

    // The AMR data inside a 3GP file: "#!AMR\n" and the content of the box after "ftyp".
    // Data that is too short for a 3GP file or has no "ftyp" comes back unchanged; a box
    // that is shorter than its header or reaches past the end gives nothing.
    [[nodiscard]] static std::optional<std::string> amrFrom3GP(const std::string& data);

    // Where the PCM of a recording starts: after the "data" chunk's header for a CAF file
    // whose first chunks are "desc", "free" and "data"; otherwise at 0.
    [[nodiscard]] static size_t pcmStart(const std::string& data);

    VXAMRDataConverter(const VXAMRDataConverter&) = delete;
    VXAMRDataConverter& operator=(const VXAMRDataConverter&) = delete;

  private:
    VXAMRDataConverter() = default;
};
