#include "Classes/Messaging/ChatroomMemberCollectionViewController.h"

#include <cstdio>

void ChatroomMemberCollectionViewController::viewDidLoad() {
    std::fprintf(stderr, "chat: the chat-room members comes with the friends-and-groups screens\n");
}
