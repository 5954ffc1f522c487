#include "Classes/Messaging/AddContactsFriendsTableViewController.h"

#include <cstdio>

void AddContactsFriendsTableViewController::viewDidLoad() {
    std::fprintf(stderr, "chat: the address-book matching comes with the friends-and-groups screens\n");
}

void AddContactsFriendsTableViewController::loadContactsFriends(const std::shared_ptr<ui::ViewController>&) {
    ++hiddenMatchingRuns_;
    std::fprintf(stderr, "chat: the hidden address-book matching comes with the friends-and-groups screens\n");
}
