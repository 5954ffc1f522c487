#include "Classes/Community/KQShieldUser.h"

#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "platform/ui/ViewController.h"

bool KQShieldUser::shield(ui::ViewController& screen, const std::string& userId, bool shield,
                          const std::optional<std::string>& busyText,
                          std::function<void(const KQAnswer&)> completion) {
    auto account = KQAccountTool::account();
    auto headers = KQBackendRequest::accountHeaders(account.get());
    headers.emplace_back("ShieldType", shield ? "1" : "0");
    headers.emplace_back("ShieldUserId", userId);
    KQRequest request;
    request.service = KQService::Community;
    request.controller = kController;
    request.action = kAction;
    request.headers = std::move(headers);
    request.busyText = busyText;
    request.oneAtATime = userId;
    return KQBackendRequest::send(
        screen, std::move(request),
        [completion = std::move(completion)](ui::ViewController&, const KQAnswer& answer) {
            if (completion) completion(answer);
        });
}
