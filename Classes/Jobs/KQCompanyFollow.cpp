/*
 * Sends a follow or unfollow request for one company and switches the button only after the server
 * has agreed, so the button's selected state serves both as the input and as the result.
 */
#include "Classes/Jobs/KQCompanyFollow.h"

#include <nlohmann/json.hpp>

#include "Classes/Foundation/KQAccount.h"
#include "Classes/Foundation/KQAccountTool.h"
#include "Classes/Foundation/KQBackendRequest.h"
#include "Classes/Foundation/KQProgressHUD.h"
#include "Classes/Foundation/NSString+Des.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

void KQCompanyFollow::toggle(ui::ViewController& screen, const std::shared_ptr<ui::Button>& button,
                             const std::string& companyId, bool announceSuccess) {
    if (!button) return;
    auto account = KQAccountTool::account();
    if (account && account->isVisitor()) {
        // The visitor gate shows the login screen instead.
        if (auto navigation = screen.navigationController()) navigation->pushViewController(nullptr, true);
        return;
    }
    auto headers = KQBackendRequest::accountHeaders(account.get());
    headers.emplace_back("AttentionId", Des::encryp(companyId));
    // The value is the wanted state, opposite to the current one: a selected button sends "0" to
    // stop following, an unselected one "1" to start.
    headers.emplace_back("AttentionType", Des::encryp(button->isSelected() ? "0" : "1"));
    KQProgressHUD::showMessage(kBusyText);
    // Held weakly because the screen with the button may close before the answer comes.
    std::weak_ptr<ui::Button> weakButton = button;
    KQBackendRequest::post(
        KQService::Community, kController, kAction, headers,
        [weakButton, announceSuccess](const nlohmann::json& envelope) {
            KQProgressHUD::hideHUD();
            // Any status but "1" shows the server's message and leaves the button as it was.
            if (KQBackendRequest::status(envelope) != "1") {
                KQProgressHUD::showError(KQBackendRequest::message(envelope));
                return;
            }
            if (announceSuccess) KQProgressHUD::showSuccess(kDoneText);
            if (auto followButton = weakButton.lock()) followButton->setSelected(!followButton->isSelected());
        },
        [] { KQProgressHUD::hideHUD(); });
}
