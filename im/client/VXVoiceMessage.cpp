/*
 * Holds a voice clip as WAVE data or as Base64 AMR text and converts only when the other form is
 * needed. decodeWithData() stores the received text; wavAudioData() converts it on first use and
 * sets the text aside in receivedAmrBase64_, where encode() still finds it. audioLock_ guards
 * these three fields. encode() prefers the text, wavAudioData() the WAVE data, so a setter that
 * brings in new audio has to clear what would hide it.
 */
#include "im/client/VXVoiceMessage.h"

#include <nlohmann/json.hpp>

#include "im/client/VXAMRDataConverter.h"
#include "im/client/VXDictionary.h"
#include "im/client/VXUtilities.h"
#include "platform/base/Crypto.h"

namespace {

// Registers the class during static initialisation, without a call from elsewhere; the value
// itself is not read.
[[maybe_unused]] const bool kVoiceMessageArchivable =
    base::archive::registerClass<VXVoiceMessage>(VXVoiceMessage::className());

}  // namespace

std::shared_ptr<VXVoiceMessage> VXVoiceMessage::messageWithAudio(std::optional<std::string> audio, int64_t duration) {
    auto message = std::make_shared<VXVoiceMessage>();
    message->wavAudioData_ = std::move(audio);
    message->duration = duration;
    return message;
}

std::optional<std::string> VXVoiceMessage::encode() const {
    nlohmann::json body = nlohmann::json::object();
    {
        std::lock_guard lock(audioLock_);
        // Received text goes out unchanged, converted or not, so passing a clip on costs no second
        // lossy AMR encoding.
        if (const auto& received = amrBase64Content_ ? amrBase64Content_ : receivedAmrBase64_) {
            body["content"] = *received;
        } else {
            // The kit records 16-bit PCM at 8 kHz, mono.
            std::optional<std::string> amr =
                VXAMRDataConverter::sharedAMRDataConverter().encodeWAVEToAMR(wavAudioData_, 1, 16);
            // A failed conversion still writes the key, with an empty text.
            body["content"] = amr ? VXUtilities::base64EncodedStringFrom(*amr) : std::string();
        }
    }
    body["duration"] = duration;
    if (extra) body["extra"] = *extra;
    encodeUserInfo(body);
    return jsonData(body);
}

void VXVoiceMessage::decodeWithData(const std::optional<std::string>& data) {
    decodeBody(data, [this](const VXDictionary& body) {
        setAmrBase64Content(body.stringObjectForKey("content"));
        extra = body.stringObjectForKey("extra");
        duration = body.int64ForKey("duration").value_or(0);
    });
}

void VXVoiceMessage::setWavAudioData(std::optional<std::string> wave) {
    std::lock_guard lock(audioLock_);
    wavAudioData_ = std::move(wave);
    amrBase64Content_.reset();
    receivedAmrBase64_.reset();
}

std::optional<std::string> VXVoiceMessage::amrBase64Content() const {
    std::lock_guard lock(audioLock_);
    return amrBase64Content_;
}

void VXVoiceMessage::setAmrBase64Content(std::optional<std::string> text) {
    std::lock_guard lock(audioLock_);
    amrBase64Content_ = std::move(text);
    receivedAmrBase64_.reset();
}

const std::optional<std::string>& VXVoiceMessage::wavAudioData() const {
    // Two readers of one received clip (the cell and the player, say) must not both convert
    // it: the second would read the text the first is moving away.
    std::lock_guard lock(audioLock_);
    if (wavAudioData_ || !amrBase64Content_) return wavAudioData_;
    wavAudioData_ = VXAMRDataConverter::sharedAMRDataConverter().decodeAMRToWAVE(
        base::crypto::base64DecodeSkippingForeign(*amrBase64Content_));
    // Done even when the conversion gave nothing: the clip is not tried again, yet encode() can
    // still send its text.
    receivedAmrBase64_ = std::move(amrBase64Content_);
    // A moved-from optional still counts as set, so without this encode() would pick the emptied
    // text over the one kept aside.
    amrBase64Content_.reset();
    return wavAudioData_;
}

void VXVoiceMessage::encodeWithCoder(base::archive::KeyedArchiver& coder) const {
    coder.encodeString(extra, "extra");
    coder.encodeInteger(duration, "duration");
    // Archives keep WAVE data: a received clip is converted first.
    coder.encodeData(wavAudioData(), "wavAudioData");
}

void VXVoiceMessage::initWithCoder(base::archive::KeyedUnarchiver& coder) {
    extra = coder.decodeString("extra");
    duration = coder.decodeInteger("duration");
    // The setter also drops any AMR text, so the next encode() converts the archived WAVE data
    // anew.
    setWavAudioData(coder.decodeData("wavAudioData"));
}
