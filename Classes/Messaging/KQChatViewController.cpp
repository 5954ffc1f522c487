#include "Classes/Messaging/KQChatViewController.h"

#include <cstdio>

#include "Classes/Messaging/ConversationListViewController.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/Screen.h"

void KQChatViewController::viewDidLoad() {
    setTitle("聊天");
    conversationList_ = std::make_shared<ConversationListViewController>();
    const ui::Size screen = ui::Screen::main().bounds().size;
    conversationList_->view()->setFrame(ui::Rect::make(0, 0, screen.width, screen.height));
    view()->addSubview(conversationList_->view());
    addChildViewController(conversationList_);
}

void KQChatViewController::checkNews() {
    std::fprintf(stderr, "chat: the chat count comes with the messaging screens; nothing to reload yet\n");
}

void KQChatViewController::addContactsFriends() {
    auto& defaults = base::UserDefaults::standard();
    if (!defaults.boolForKey("isNewLogin")) return;
    defaults.setBool(false, "isNewLogin");
    std::fprintf(stderr, "chat: the address-book search for friends comes with the messaging screens\n");
}
