#include "Classes/Messaging/FriendListViewController.h"

#include <cstdio>

void FriendListViewController::viewDidLoad() {
    std::fprintf(stderr, "chat: the friend list comes with the friends-and-groups screens\n");
}
