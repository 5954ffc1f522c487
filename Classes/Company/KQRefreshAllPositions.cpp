/*
 * Runs one tap as a single pass: a missing screen ends it, a visitor is diverted to the navigation
 * push, and an account holder's request goes out with the answer handled in a callback. The class
 * keeps no state of its own between calls.
 */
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
    if (KQAccountTool::isVisitor(account.get())) {
        // A visitor's screen outside a navigation stack has nothing to push on, so the call then
        // ends without any effect.
        if (auto navigation = screen->navigationController()) navigation->pushViewController(nullptr, true);
        return;
    }
    KQRequest request{KQService::Center, kMemberContacts, "UpdateAllJobUp",
                      KQBackendRequest::accountHeaders(account.get())};
    // One at a time per screen: a second tap while the first runs sends nothing.
    request.oneAtATime = "";
    // The callback captures nothing and ignores the screen it is handed, since both of its
    // outcomes are shown through shared helpers.
    KQBackendRequest::send(*screen, std::move(request),
                           [](ui::ViewController&, const KQAnswer& answer) {
                               if (answer.accepted())
                                   KQProgressHUD::showLabelNote(kRefreshedText, kLabelWidth, kLabelHeight,
                                                                kHudSeconds);
                               else
                                   KQBackendRequest::end(answer);
                           });
}
