#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

struct KQAnswer;
namespace ui {
class Image;
class ViewController;
}  // namespace ui

// The qualification certificates' upload (MemberContacts/UpdateCompanyCertificationV2) of the
// authentication and the company information screens: headers userId, userPwd and fileFlag
// (the slot codes, ascending, joined by ","); one JPEG part per slot in the same order, named
// by its code, file "<code>.jpeg". The busy HUD says "正在上传" while it runs.
namespace KQCertificateUpload {

constexpr double kQuality = 0.5;

// A picked picture whole, JPEG at quality 0.5; nullopt when it cannot be encoded.
[[nodiscard]] std::optional<std::string> certificateData(const ui::Image& image);

// Slot code → JPEG data; a std::map keeps the codes ascending.
using Pictures = std::map<std::string, std::string>;

// Uploads for screen, one upload at a time per screen and record (a tap while it runs sends
// nothing, and false comes back). While the screen lives, on the main queue: an accepted
// answer goes to accepted with its envelope; any other ends as every call does (a refusal or a
// failed call says why), then goes to notAccepted when given. Start it on the main thread.
bool upload(ui::ViewController& screen, Pictures pictures, std::string record,
            std::function<void(ui::ViewController& screen, const nlohmann::json& envelope)> accepted,
            std::function<void(ui::ViewController& screen, const KQAnswer& answer)> notAccepted = nullptr);

}  // namespace KQCertificateUpload
