#pragma once

#include <string>

namespace sandbox {

class BackendServer;

// The backend's QR code page: GET "/qrcode/<text>.png" answers a PNG of a QR code holding
// <text> (its percent-escapes decoded): black modules on white, kModulePixels a module, a
// quiet zone of four modules. An empty text, or one too long for any QR code, is not found
// (404).
inline constexpr const char* kQrCodePagePrefix = "/qrcode/";
inline constexpr int kModulePixels = 8;

// The PNG bytes of a QR code holding text (byte mode, error correction level M); empty when
// no QR code can hold it.
[[nodiscard]] std::string qrCodePng(const std::string& text);

void installQrCodePage(BackendServer& server);

}  // namespace sandbox
