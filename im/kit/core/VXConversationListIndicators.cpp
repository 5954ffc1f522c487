// The conversation list's connection indicators: the red bar while messages cannot flow and
// the "connecting" view in place of the navigation title.

#include "im/client/VXConnectionStatus.h"
#include "im/client/VXIMClient.h"
#include "im/kit/core/VXConversationListViewController.h"
#include "im/kit/core/VXKitUtility.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Queue.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TextLayout.h"

namespace {

// The screen whose navigation item the connecting view takes: the tab-bar controller when the
// list sits in one, else the list itself.
ui::ViewController& titleOwner(ui::ViewController& screen) {
    if (auto tabs = screen.tabBarController()) return *tabs;
    return screen;
}

// The navigation bar shows the owner's item again.
void titleViewChanged(ui::ViewController& owner) {
    // Without a navigation controller the item has still been changed; only the notice to redraw
    // the bar is skipped.
    if (auto navigation = owner.navigationController()) navigation->titleChanged(owner);
}

}  // namespace

// The block holds the screen weakly, so a change that arrives as the screen goes away is dropped.
// The notification's content is ignored: both updates ask the client for its status when the block
// runs, so late or repeated notifications still end on the current one.
void VXConversationListViewController::onConnectionStatusChangedNotification(const base::Notification&) {
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    base::mainQueue().async([weak] {
        auto screen = std::dynamic_pointer_cast<VXConversationListViewController>(weak.lock());
        if (!screen) return;
        screen->updateConnectionStatusView();
        screen->updateNetworkIndicator(true);
    });
}

void VXConversationListViewController::updateNetworkIndicator(bool reload) {
    switch (VXIMClient::sharedVXIMClient().getConnectionStatus()) {
        case VXConnectionStatusConnecting:
            // An attempt in progress leaves the flag, the bar and the table as they are. Going
            // from unconnected through connecting to connected, the flag stays true until the last
            // step, so the bar does not blink between attempts.
            return;
        case VXConnectionStatusUnknown:
        case VXConnectionStatusNetworkUnavailable:
        case VXConnectionStatusUnconnected:
            isDisplayNetworkIndicatorView = true;
            break;
        default:
            // Takes the bar down at once, even when the caller asked for no reload.
            if (networkIndicatorView) networkIndicatorView->removeFromSuperview();
            isDisplayNetworkIndicatorView = false;
            break;
    }
    // Comes after the flag is settled, so anything asked during the reload sees the new value.
    if (reload && conversationListTableView) conversationListTableView->reloadData();
}

void VXConversationListViewController::updateConnectionStatusView() {
    if (isEnteredToCollectionViewController || !showConnectingStatusOnNavigatorBar) return;
    if (VXIMClient::sharedVXIMClient().getConnectionStatus() == VXConnectionStatusConnecting) {
        showConnectingView();
    } else {
        hideConnectingView();
    }
    updateConnectionStatusOnNavigatorBar();
}

void VXConversationListViewController::showConnectingView() {
    auto& owner = titleOwner(*this);
    auto& item = owner.navigationItem();
    auto connecting = connectionStatusView();
    // A repeated call must stop here: saving the title view again would store the connecting view
    // as the one to restore, and the real title would be lost.
    if (item.titleView == connecting) return;
    navigationTitleView = item.titleView;
    item.titleView = connecting;
    titleViewChanged(owner);
}

void VXConversationListViewController::hideConnectingView() {
    auto& owner = titleOwner(*this);
    auto& item = owner.navigationItem();
    // Uses the field, not connectionStatusView(), so that hiding never builds the view. The null
    // test matters because before the first show an empty title view would equal the empty field.
    if (connectionStatusView_ && item.titleView == connectionStatusView_) {
        item.titleView = navigationTitleView;
        titleViewChanged(owner);
    } else {
        // A title view set meanwhile is the one to come back to.
        navigationTitleView = item.titleView;
    }
    setNavigationItemTitleView();
}

std::shared_ptr<ui::View> VXConversationListViewController::connectionStatusView() {
    // Built once and kept, because showing and hiding recognise the view by comparing pointers.
    if (connectionStatusView_) return connectionStatusView_;
    auto statusView = std::make_shared<ui::View>(ui::Rect::make(0, 0, 200, 44));
    auto spinner = std::make_shared<ui::ActivityIndicatorView>();
    spinner->startAnimating();
    const ui::Size spin = spinner->sizeThatFits({});
    const std::string text = VXKitLocalizedString("Connecting...");
    const ui::Font font = ui::Font::systemFont(16);
    const ui::Size textSize = ui::boundingSize(text, font, {200, 2000});
    // Centred as if the gap were 3 points, while the label starts 14 points after the spinner.
    const double spinnerX = (200 - (textSize.width + spin.width + 3)) / 2;
    // With text 90 wide and a spinner 20 wide, spinnerX is (200 - 90 - 20 - 3) / 2 = 43.5, and the
    // label runs from 43.5 + 20 + 14 = 77.5 to 167.5. Each is centred on its own height within the
    // 44 points.
    spinner->setFrame(ui::Rect::make(spinnerX, (44 - spin.height) / 2, spin.width, spin.height));
    auto label = std::make_shared<ui::Label>();
    label->setText(text);
    label->setFont(font);
    label->setTextColor(ui::Color::white());
    label->setFrame(ui::Rect::make(spinnerX + spin.width + 14, (44 - textSize.height) / 2, textSize.width,
                                   textSize.height));
    statusView->addSubview(spinner);
    statusView->addSubview(label);
    connectionStatusView_ = statusView;
    return connectionStatusView_;
}
