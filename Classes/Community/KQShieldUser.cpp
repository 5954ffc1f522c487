/*
 * Builds the one request that serves both directions of a block: the account headers come first,
 * then the direction and the user concerned.
 */
#include "Classes/Community/KQShieldUser.h"

#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "platform/ui/ViewController.h"

bool KQShieldUser::shield(ui::ViewController& screen, const std::string& userId, bool shield,
                          const std::optional<std::string>& busyText,
                          std::function<void(const nlohmann::json& envelope)> accepted) {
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
    // The user id is the key, so requests for two different users may run side by side on one
    // screen.
    request.oneAtATime = userId;
    return KQBackendRequest::sendAccepted(
        screen, std::move(request),
        [accepted = std::move(accepted)](ui::ViewController&, const nlohmann::json& envelope) {
            // Calling an empty std::function throws, so the check lets a caller that needs no
            // answer pass none.
            if (accepted) accepted(envelope);
        });
}
