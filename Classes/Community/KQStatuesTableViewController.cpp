#include "Classes/Community/KQStatuesTableViewController.h"

#include <cstdio>

#include "platform/ui/Storyboard.h"

void KQStatuesTableViewController::registerStoryboard() {
    ui::Storyboard::registerStoryboard(kStoryboard,
                                       [] { return std::make_shared<KQStatuesTableViewController>(); });
}

void KQStatuesTableViewController::checkNews() {
    std::fprintf(stderr, "feed: the unread poll comes with the community screens\n");
}
