#include "Classes/Messaging/CreateChatroomTableViewController.h"

#include <cstdio>

void CreateChatroomTableViewController::viewDidLoad() {
    std::fprintf(stderr, "chat: the chat-room form comes with the friends-and-groups screens\n");
}
