#include "Classes/Company/KQRefreshAllPositions.h"

#include <nlohmann/json.hpp>

#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

void KQRefreshAllPositions::refreshPosition(const std::shared_ptr<ui::ViewController>& screen) {
    if (!screen) return;
    auto account = KQAccountTool::account();
    if (!account || account->isVisitor()) {
        if (auto navigation = screen->navigationController()) navigation->pushViewController(nullptr, true);
        return;
    }
    std::weak_ptr<ui::ViewController> weak = screen;
    KQBackendRequest::post(
        KQService::Center, "MemberContacts", "UpdateAllJobUp", KQBackendRequest::accountHeaders(account.get()),
        [weak](const nlohmann::json& envelope) {
            if (!weak.lock()) return;
            if (KQBackendRequest::accepted(envelope))
                KQProgressHUD::showLabelNote(kRefreshedText, kLabelWidth, kLabelHeight, kHudSeconds);
            else
                KQBackendRequest::showRefusal(envelope);
        },
        [weak] {
            if (weak.lock()) KQProgressHUD::showNotNetWork();
        });
}
