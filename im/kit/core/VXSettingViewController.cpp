#include "im/kit/core/VXSettingViewController.h"

#include "im/client/VXConversation.h"
#include "im/client/VXIMClient.h"
#include "im/kit/core/VXKitUtility.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"

namespace {

using WeakScreen = std::weak_ptr<ui::ViewController>;

std::shared_ptr<VXSettingViewController> lockScreen(const WeakScreen& weak) {
    return std::dynamic_pointer_cast<VXSettingViewController>(weak.lock());
}

// Sets the notification switch on the main queue.
void setNotifyOnMain(const WeakScreen& weak, bool on) {
    base::RunLoop::main().post([weak, on] {
        if (auto s = lockScreen(weak)) s->setSwitch_newMessageNotify(on);
    });
}

}  // namespace

void VXSettingViewController::viewDidLoad() {
    VXConversationSettingTableViewController::viewDidLoad();
    headerHidden = true;
    loadSwitchStates();

    if (auto nav = navigationController()) nav->navigationBar()->setTintColor(ui::Color::white());
    navigationItem().title = VXKitLocalizedString("Setting");

    auto back = VXKitUtility::makeBackButton(VXKitLocalizedString("Back"), 85, ui::Color::white());
    WeakScreen weak = weak_from_this();
    back->addTarget(this, ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto s = lockScreen(weak))
            if (auto nav = s->navigationController()) nav->popViewControllerAnimated(true);
    });
    navigationItem().setLeftBarButtonItem(ui::BarButtonItem::withCustomView(back));
}

void VXSettingViewController::loadSwitchStates() {
    auto& client = VXIMClient::sharedVXIMClient();
    WeakScreen weak = weak_from_this();
    // A stored status answers at once on this thread; the setter hops to the main queue
    // when the answer comes from elsewhere.
    client.getConversationNotificationStatus(
        conversationType, targetId,
        [weak](int status) {
            if (auto s = lockScreen(weak)) s->setSwitch_newMessageNotify(status == 1);
        },
        [](int) {});
    auto conversation = client.getConversation(conversationType, targetId);
    setSwitch_isTop(conversation ? conversation->isTop : false);
}

void VXSettingViewController::onClickIsTopSwitch(ui::Switch& sender) {
    const bool on = sender.isOn();
    // Refused by the store: the switch goes back to where it was, as the notification switch does.
    if (!VXIMClient::sharedVXIMClient().setConversationToTop(conversationType, targetId, on)) setSwitch_isTop(!on);
}

void VXSettingViewController::onClickNewMessageNotificationSwitch(ui::Switch& sender) {
    const bool on = sender.isOn();
    WeakScreen weak = weak_from_this();
    VXIMClient::sharedVXIMClient().setConversationNotificationStatus(
        conversationType, targetId, !on, [weak](int status) { setNotifyOnMain(weak, status == 1); },
        // Refused: the switch goes back to where it was before the user moved it.
        [weak, on](int) { setNotifyOnMain(weak, !on); });
}

void VXSettingViewController::onClickClearMessageHistory(ui::Button&) {
    clearMsgHistoryActionSheet_ = ui::ActionSheet::make(
        VXKitLocalizedString("IsDeleteHistoryMsg"),
        std::dynamic_pointer_cast<ui::ActionSheetDelegate>(shared_from_this()), VXKitLocalizedString("Cancel"),
        VXKitLocalizedString("OK"));
    clearMsgHistoryActionSheet_->showInView(view().get());
}

void VXSettingViewController::clickedButtonAtIndex(ui::ActionSheet&, int buttonIndex) {
    if (buttonIndex != 0) return;
    const bool cleared = VXIMClient::sharedVXIMClient().clearMessages(conversationType, targetId);
    if (clearHistoryCompletion) clearHistoryCompletion(cleared);
}
