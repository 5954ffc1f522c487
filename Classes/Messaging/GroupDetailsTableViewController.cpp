#include "Classes/Messaging/GroupDetailsTableViewController.h"

#include <cstdio>

void GroupDetailsTableViewController::viewDidLoad() {
    std::fprintf(stderr, "chat: the group details comes with the friends-and-groups screens\n");
}
