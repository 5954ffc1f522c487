#include "Classes/Company/KQCertificateUpload.h"

#include <nlohmann/json.hpp>

#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/request/NSString+Des.h"
#include "platform/base/Queue.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Image.h"

namespace KQCertificateUpload {

std::optional<std::string> certificateData(const ui::Image& image) {
    return image.jpegData(kQuality);
}

void upload(Pictures pictures, std::function<void(const nlohmann::json& envelope)> answered,
            std::function<void()> failed) {
    auto account = KQAccountTool::account();
    auto headers = KQBackendRequest::accountHeaders(account.get());
    base::globalQueue().async([headers = std::move(headers), pictures = std::move(pictures),
                               answered = std::move(answered), failed = std::move(failed)]() mutable {
        std::string fileFlag;
        std::vector<net::FilePart> parts;
        for (auto& [slot, data] : pictures) {
            if (!fileFlag.empty()) fileFlag += ",";
            fileFlag += slot;
            parts.push_back({slot, slot + ".jpeg", "image/jpeg", std::move(data)});
        }
        headers.emplace_back("fileFlag", fileFlag);
        KQBackendRequest::postMultipart(
            KQService::Center, "MemberContacts", "UpdateCompanyCertificationV2", headers, std::move(parts),
            [answered = std::move(answered)](const nlohmann::json& envelope) {
                if (answered) answered(envelope);
            },
            [failed = std::move(failed)] {
                if (failed) failed();
            });
    });
}

}  // namespace KQCertificateUpload
