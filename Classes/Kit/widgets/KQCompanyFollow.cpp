#include "Classes/Kit/widgets/KQCompanyFollow.h"

#include <nlohmann/json.hpp>

#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/request/NSString+Des.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

void KQCompanyFollow::toggle(ui::ViewController& screen, const std::shared_ptr<ui::Button>& button,
                             const std::string& companyId, bool announceSuccess) {
    if (!button) return;
    auto account = KQAccountTool::account();
    if (KQAccountTool::isVisitor(account.get())) {
        // The visitor gate shows the login screen instead.
        if (auto navigation = screen.navigationController()) navigation->pushViewController(nullptr, true);
        return;
    }
    auto headers = KQBackendRequest::accountHeaders(account.get());
    headers.emplace_back("AttentionId", companyId);
    headers.emplace_back("AttentionType", button->isSelected() ? "0" : "1");
    KQProgressHUD::showMessage(kBusyText);
    std::weak_ptr<ui::Button> weakButton = button;
    KQBackendRequest::post(
        KQService::Community, kController, kAction, headers,
        [weakButton, announceSuccess](const nlohmann::json& envelope) {
            KQProgressHUD::hideHUD();
            if (!KQBackendRequest::accepted(envelope)) {
                KQProgressHUD::showError(KQBackendRequest::message(envelope));
                return;
            }
            if (announceSuccess) KQProgressHUD::showSuccess(kDoneText);
            if (auto followButton = weakButton.lock()) followButton->setSelected(!followButton->isSelected());
        },
        [] { KQProgressHUD::hideHUD(); });
}
