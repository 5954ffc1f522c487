#include "Classes/Messaging/KQChatViewController.h"

#include <cstdio>

#include "platform/base/UserDefaults.h"

void KQChatViewController::viewDidLoad() { setTitle("聊天"); }

void KQChatViewController::checkNews() {
    std::fprintf(stderr, "chat: the chat count comes with the messaging screens; nothing to reload yet\n");
}

void KQChatViewController::addContactsFriends() {
    auto& defaults = base::UserDefaults::standard();
    if (!defaults.boolForKey("isNewLogin")) return;
    defaults.setBool(false, "isNewLogin");
    std::fprintf(stderr, "chat: the address-book search for friends comes with the messaging screens\n");
}
