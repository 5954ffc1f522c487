#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace ui {
class Image;
}  // namespace ui

// The qualification certificates' upload (MemberContacts/UpdateCompanyCertificationV2) of the
// authentication and the company information screens: headers userId, userPwd and fileFlag
// (the slot codes, ascending, joined by ","); one JPEG part per slot in the same order, named
// by its code, file "<code>.jpeg". The request is built and sent off the main thread; exactly
// one block runs, on the main queue.
namespace KQCertificateUpload {

constexpr double kQuality = 0.5;

// A picked picture whole, JPEG at quality 0.5; nullopt when it cannot be encoded.
[[nodiscard]] std::optional<std::string> certificateData(const ui::Image& image);

// Slot code → JPEG data; a std::map keeps the codes ascending.
using Pictures = std::map<std::string, std::string>;

void upload(Pictures pictures, std::function<void(const nlohmann::json& envelope)> answered,
            std::function<void()> failed);

}  // namespace KQCertificateUpload
