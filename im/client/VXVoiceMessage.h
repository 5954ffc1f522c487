#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "im/client/VXMessageContent.h"
#include "platform/base/ObjectArchive.h"

// "VX:VcMsg": a recorded voice clip, stored and counted as unread. It travels as AMR-NB
// audio in Base64 text and is played as WAVE data: its recorded audio (16-bit PCM at 8 kHz,
// mono) is encoded when the body is built, and a received clip is decoded when its audio is
// first read.
class VXVoiceMessage : public VXMessageContent, public base::archive::Coding {
    VX_MESSAGE_CONTENT_CLASS(VXVoiceMessage)
  public:
    static std::string getObjectName() { return "VX:VcMsg"; }
    static VXMessagePersistent persistentFlag() { return VXMessagePersistentCounted; }

    // audio: the recording, 8 kHz mono 16-bit samples, bare or in the recorder's file.
    static std::shared_ptr<VXVoiceMessage> messageWithAudio(std::optional<std::string> audio, int64_t duration);

    // {"content": Base64 of the AMR data ("" when there is none), "duration", "extra" when
    // set, "user" when the sender is set}. A received clip whose audio was not replaced is
    // written as it came, whether or not it was played meanwhile: converting it back would
    // lose it when unplayed, and change it (AMR is lossy) when played.
    [[nodiscard]] std::optional<std::string> encode() const override;
    // The content decoding rule: "content" into amrBase64Content, "extra", "duration" (0 when
    // absent or no number), the sender. No audio is converted here.
    void decodeWithData(const std::optional<std::string>& data) override;

    // The audio as WAVE data. A received clip is converted from amrBase64Content on the first
    // read, once, whichever thread reads first (readers on other threads wait for it): the
    // text is then cleared (unreadable text gives no audio). The reference stays valid until
    // new audio or text is set, which, like every change of a content, one thread does while
    // no other reads.
    const std::optional<std::string>& wavAudioData() const;
    void setWavAudioData(std::optional<std::string> wave);

    // The received Base64 text of the AMR data, until it has been turned into WAVE data.
    [[nodiscard]] std::optional<std::string> amrBase64Content() const;
    void setAmrBase64Content(std::optional<std::string> text);

    int64_t duration = 0;  // seconds
    std::optional<std::string> extra;

    // Archive keys "extra", "duration" and "wavAudioData" (WAVE data, converted first).
    [[nodiscard]] std::string archiveClassName() const override { return className(); }
    void encodeWithCoder(base::archive::KeyedArchiver& coder) const override;
    void initWithCoder(base::archive::KeyedUnarchiver& coder) override;

  private:
    // All three change on the first read of wavAudioData: the text moves into
    // receivedAmrBase64_, which encode() writes until new audio is set. Guarded by audioLock_.
    mutable std::mutex audioLock_;
    mutable std::optional<std::string> wavAudioData_;
    mutable std::optional<std::string> amrBase64Content_;
    mutable std::optional<std::string> receivedAmrBase64_;
};
