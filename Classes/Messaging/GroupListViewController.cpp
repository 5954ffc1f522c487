#include "Classes/Messaging/GroupListViewController.h"

#include <cstdio>

void GroupListViewController::viewDidLoad() {
    std::fprintf(stderr, "chat: the group list comes with the friends-and-groups screens\n");
}
