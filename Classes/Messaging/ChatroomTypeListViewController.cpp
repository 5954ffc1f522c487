#include "Classes/Messaging/ChatroomTypeListViewController.h"

#include <cstdio>

void ChatroomTypeListViewController::viewDidLoad() {
    std::fprintf(stderr, "chat: the chat-room categories comes with the friends-and-groups screens\n");
}
