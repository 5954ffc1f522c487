/*
 * Turns picked certificate pictures into one request with file parts and splits its answer between
 * two callbacks. certificateData makes the JPEG bytes that a caller collects by slot code; upload
 * derives both the fileFlag header and the parts from that one map, so the two agree in content
 * and order. KQBackendRequest sends the request and hands the screen back with the answer.
 */
#include "Classes/Company/KQCertificateUpload.h"

#include <nlohmann/json.hpp>

#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Image.h"
#include "platform/ui/ViewController.h"

namespace KQCertificateUpload {

std::optional<std::string> certificateData(const ui::Image& image) {
    return image.jpegData(kQuality);
}

bool upload(ui::ViewController& screen, Pictures pictures, std::string record,
            std::function<void(ui::ViewController& screen, const nlohmann::json& envelope)> accepted,
            std::function<void(ui::ViewController& screen, const KQAnswer& answer)> notAccepted) {
    auto account = KQAccountTool::account();
    auto headers = KQBackendRequest::accountHeaders(account.get());
    std::string fileFlag;
    std::vector<net::FilePart> parts;
    // The map was passed by value, so the image data can be moved out of it; the codes are its
    // keys and are copied.
    for (auto& [slot, data] : pictures) {
        if (!fileFlag.empty()) fileFlag += ",";
        fileFlag += slot;
        parts.push_back({slot, slot + ".jpeg", "image/jpeg", std::move(data)});
    }
    headers.emplace_back("fileFlag", fileFlag);
    KQRequest request{KQService::Center, "MemberContacts", "UpdateCompanyCertificationV2",
                      std::move(headers)};
    request.parts = std::move(parts);
    request.busyText = "正在上传";
    request.oneAtATime = std::move(record);
    return KQBackendRequest::send(
        screen, std::move(request),
        [accepted = std::move(accepted), notAccepted = std::move(notAccepted)](ui::ViewController& owner,
                                                                               const KQAnswer& answer) {
            if (answer.accepted()) {
                if (accepted) accepted(owner, answer.envelope);
                return;
            }
            // An answer that is not accepted gets the ordinary ending before notAccepted runs, so
            // whatever that callback does comes on top of it.
            KQBackendRequest::end(answer);
            if (notAccepted) notAccepted(owner, answer);
        });
}

}  // namespace KQCertificateUpload
