#include "Classes/Messaging/FriendConversationViewController.h"

#include "Classes/Messaging/PersonalDetailsPageViewController.h"

void FriendConversationViewController::rightBarButtonItemClicked() {
    pushDetails(targetId());
}

void FriendConversationViewController::prepareDetails(PersonalDetailsPageViewController& page,
                                                      const std::string&) {
    // Also for one's own portrait: the page of a friend conversation deletes, never follows.
    page.isHiddenToolBar = true;
    page.isShowDelBtn = true;
}
