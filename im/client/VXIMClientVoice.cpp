/*
 * Hands both audio conversions to the one shared converter with their arguments unchanged; an
 * absent wave is passed on too, so the converter decides its outcome.
 */
#include "im/client/VXAMRDataConverter.h"
#include "im/client/VXIMClient.h"

std::optional<std::string> VXIMClient::decodeAMRToWAVE(const std::string& amr) const {
    return VXAMRDataConverter::sharedAMRDataConverter().decodeAMRToWAVE(amr);
}

std::optional<std::string> VXIMClient::encodeWAVEToAMR(const std::optional<std::string>& wave, int32_t channels,
                                                       int32_t bitsPerSample) const {
    return VXAMRDataConverter::sharedAMRDataConverter().encodeWAVEToAMR(wave, channels, bitsPerSample);
}
