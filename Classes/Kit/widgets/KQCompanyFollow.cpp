/*
 * Builds one follow request from the stored account's headers and sends it in three ways. Two hand
 * the accepted envelope to the caller, one of them tied to the screen's life and one not; the
 * third reads a button's selected state, sends the opposite and handles every outcome itself. All
 * three share the same request builder, so the headers and the key that blocks a second request
 * stay alike.
 */
#include "Classes/Kit/widgets/KQCompanyFollow.h"

#include <nlohmann/json.hpp>

#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

namespace {

KQRequest followRequest(const std::string& userId, bool follow, const std::string& busyText) {
    auto account = KQAccountTool::account();
    // The local account keeps the object alive while its raw pointer is read.
    auto headers = KQBackendRequest::accountHeaders(account.get());
    headers.emplace_back("AttentionId", userId);
    headers.emplace_back("AttentionType", follow ? "1" : "0");
    KQRequest request{KQService::Community, KQCompanyFollow::kController, KQCompanyFollow::kAction,
                      std::move(headers)};
    request.busyText = busyText;
    // Keyed by the account followed: a list may follow several persons at once, but never one
    // twice.
    request.oneAtATime = userId;
    return request;
}

}  // namespace

bool KQCompanyFollow::follow(ui::ViewController& screen, const std::string& userId, bool follow,
                             std::function<void(const nlohmann::json& envelope)> accepted,
                             const std::string& busyText) {
    return KQBackendRequest::sendAccepted(
        screen, followRequest(userId, follow, busyText),
        [accepted = std::move(accepted)](ui::ViewController&, const nlohmann::json& envelope) {
            // An empty callback is allowed here: calling an empty std::function would throw, so it
            // is tested first.
            if (accepted) accepted(envelope);
        });
}

bool KQCompanyFollow::followOutliving(ui::ViewController& screen, const std::string& userId, bool follow,
                                      std::function<void(const nlohmann::json& envelope)> accepted,
                                      const std::string& busyText) {
    // Here the callback goes on as it is, without the wrapper that follow uses, since it takes no
    // screen.
    return KQBackendRequest::sendOutlivingAccepted(screen, followRequest(userId, follow, busyText),
                                                   std::move(accepted));
}

void KQCompanyFollow::toggle(ui::ViewController& screen, const std::shared_ptr<ui::Button>& button,
                             const std::string& companyId, bool announceSuccess) {
    if (!button) return;
    if (KQAccountTool::isVisitor(KQAccountTool::account().get())) {
        // The visitor gate shows the login screen instead.
        if (auto navigation = screen.navigationController()) navigation->pushViewController(nullptr, true);
        return;
    }
    // Fixed before sending: an unselected button gives true, so "1" goes out and acceptance
    // selects it; a selected one gives false and "0".
    const bool following = !button->isSelected();
    std::weak_ptr<ui::Button> weakButton = button;
    // Its own endings: a failed call only hides the HUD, a refusal shows the answer's message.
    KQBackendRequest::send(
        screen, followRequest(companyId, following, kBusyText),
        [weakButton, following, announceSuccess](ui::ViewController&, const KQAnswer& answer) {
        // Must come before the accepted test, or a lost connection would be shown as a refusal.
        if (answer.outcome == KQRequestOutcome::NoNetwork) return;
        if (!answer.accepted()) {
            KQProgressHUD::showError(answer.message());
            return;
        }
        // Announced even when the button is already gone, because the change was accepted all the
        // same.
        if (announceSuccess) KQProgressHUD::showSuccess(kDoneText);
        // The state asked for, not a flip: the button says what the backend now holds.
        if (auto followButton = weakButton.lock()) followButton->setSelected(following);
    });
}
