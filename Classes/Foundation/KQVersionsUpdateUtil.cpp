/*
 * Sends the build number to the home service and turns the answer into a notice or an alert. The
 * update address is stored before the alert is shown, because the button handler reads it only
 * when the user taps. From there control runs through opening the address, a delayed exit and a
 * fade to the end of the process. One shared instance carries this state.
 */
#include "Classes/Foundation/KQVersionsUpdateUtil.h"

#include <nlohmann/json.hpp>

#include <cstdio>

#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/base/Bundle.h"
#include "platform/base/Queue.h"
#include "platform/base/Reset.h"
#include "platform/base/Text.h"
#include "platform/base/WhileAlive.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace {

constexpr const char* kSystemType = "IOS";

bool isWebAddress(const std::string& url) {
    const std::string lower = base::text::toLower(url.substr(0, 8));
    return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

}  // namespace

KQVersionsUpdateUtil& KQVersionsUpdateUtil::shareInstance() {
    // Shared so that the alerts can hold it weakly as their delegate.
    static auto* instance = [] {
        // The holder is not deleted, so the instance stays alive for the reset callback and for
        // the alerts' weak references.
        auto* holder = new std::shared_ptr<KQVersionsUpdateUtil>(std::make_shared<KQVersionsUpdateUtil>());
        base::registerReset([holder] {
            // Drops an exit that is still waiting, so that a tap made before the reset does not
            // end the app after it.
            base::cancelPerforms(holder->get());
            (*holder)->url_.reset();
        });
        return holder;
    }();
    return **instance;
}

void KQVersionsUpdateUtil::checkVersionsUpdate() {
    // Says nothing when the check does not go through.
    KQBackendRequest::sendAccepted<KQVersionsUpdateUtil>(
        *this,
        {KQService::Home,
         "HomeContacts",
         "GetSysVersions",
         {{"SystemType", kSystemType}, {"Version", base::Bundle::main().build()}}},
        [](KQVersionsUpdateUtil& self, const nlohmann::json& envelope) {
            const auto record = KQBackendRequest::lastUserInfo(envelope);
            // An answer without an address clears the one kept from an earlier answer, so the
            // handler cannot open an outdated page.
            self.url_ =
                record.contains("URL") ? std::optional(KQBackendRequest::text(record, "URL")) : std::nullopt;
            self.react(base::text::intValue(KQBackendRequest::text(record, "UpdateType")),
                       KQBackendRequest::text(record, "Message"));
        },
        {.showRefusal = false});
}

void KQVersionsUpdateUtil::react(int updateType, const std::string& message) {
    switch (updateType) {
        case 1:
            KQProgressHUD::showMessageWithoutImage(message);
            break;
        case 2:
            // Without a delegate the button does not reach clickedButtonAtIndex, so this alert
            // leads to no update and no exit.
            ui::AlertView::make("", message, {}, std::nullopt, {"我知道了"})->show();
            break;
        case 3:
            // The cancel title is passed apart from the others, which makes "更新" the first other
            // button here as well as in the forced alert; one handler serves both.
            ui::AlertView::make("", message, weak_from_this(), "取消", {"更新"})->show();
            break;
        case 4:
            ui::AlertView::make("", message, weak_from_this(), std::nullopt, {"更新"})->show();
            break;
        default:
            break;
    }
}

void KQVersionsUpdateUtil::clickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) {
    if (buttonIndex != alertView.firstOtherButtonIndex()) return;
    // The address comes from the network: only a web address leaves the app.
    if (url_ && isWebAddress(*url_)) {
        ui::Application::shared().openURL(*url_);
    } else {
        std::fprintf(stderr, "version check: the update address is not a web address; not opened\n");
    }
    // Runs after either branch. The call is keyed by this, which is what lets the reset cancel it,
    // and whileAlive ties it to the object's lifetime.
    base::performAfterDelay(this, kExitDelay, base::whileAlive(*this, &KQVersionsUpdateUtil::exit));
}

void KQVersionsUpdateUtil::exit() {
    auto* window = ui::Application::shared().keyWindow();
    // With no window there is nothing to fade, and the app ends at once.
    if (!window) {
        ui::Application::shared().terminate(0);
        return;
    }
    const ui::Rect screen = ui::Screen::main().bounds();
    ui::View::animate(
        kExitAnimationDuration,
        [window, screen] {
            window->setAlpha(0);
            // The frame shrinks to an empty one at the centre: on a 320 by 480 screen, at (160,
            // 240). The app ends in the completion, after the fade.
            window->setFrame(ui::Rect::make(screen.midX(), screen.midY(), 0, 0));
        },
        [](bool) { ui::Application::shared().terminate(0); });
}
