/*
 * Narrows a conversation list to two public service types and adds a button that opens a search
 * screen. The types are set at construction, the table's header and footer when the view has
 * loaded, and the title and button whenever the view is about to appear. Title and button go to
 * the tab bar controller's navigation item, not to this controller's own.
 */
#include "im/kit/services/VXPublicServiceChatListViewController.h"

#include "im/client/VXMessagingTypes.h"
#include "im/kit/core/VXKitUtility.h"
#include "im/kit/services/VXPublicServiceSearchViewController.h"
#include "platform/base/WhileAlive.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"

VXPublicServiceChatListViewController::VXPublicServiceChatListViewController() {
    setup();
}

void VXPublicServiceChatListViewController::setup() {
    setDisplayConversationTypes({VXConversationTypeAppPublicService, VXConversationTypePublicService});
}

void VXPublicServiceChatListViewController::viewDidLoad() {
    VXConversationListViewController::viewDidLoad();
    conversationListTableView->setTableFooterView(std::make_shared<ui::View>());
    // An empty strip 12 points high, as wide as the screen, sets the first row off from the top.
    conversationListTableView->setTableHeaderView(
        std::make_shared<ui::View>(ui::Rect::make(0, 0, ui::Screen::main().bounds().width(), 12)));
}

void VXPublicServiceChatListViewController::viewWillAppear(bool animated) {
    VXConversationListViewController::viewWillAppear(animated);
    auto tabs = tabBarController();
    // The tabs share this item, so it is filled on each appearance, replacing what another tab may
    // have left there. Without a tab bar controller neither title nor button is set.
    if (!tabs) return;
    tabs->navigationItem().title = VXKitLocalizedString("OfficialAccounts");
    // The app's own picture, not the kit's.
    auto add = ui::Button::make(ui::ButtonType::Custom, ui::Rect::make(0, 0, 19, 19));
    add->setImage(ui::Image::named("add"));
    add->setTintColor(ui::Color::white());
    // The tab bar controller's item holds the button, which can therefore outlive this list;
    // base::whileAlive guards the handler against that.
    add->addTarget(this, ui::ControlEventTouchUpInside,
                   base::whileAlive(*this, [](VXPublicServiceChatListViewController& list, ui::Control&) {
                       list.addPublicService();
                   }));
    tabs->navigationItem().rightBarButtonItems = {ui::BarButtonItem::withCustomView(add)};
}

void VXPublicServiceChatListViewController::addPublicService() {
    if (auto navigation = navigationController())
        navigation->pushViewController(std::make_shared<VXPublicServiceSearchViewController>(), true);
}
