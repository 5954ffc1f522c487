/*
 * Opens the details page for this conversation's group, handing over the id and the user's
 * standing before the push because the page reads both when its view loads.
 */
#include "Classes/Messaging/GroupConversationViewController.h"

#include "Classes/Messaging/GroupDetailsTableViewController.h"
#include "Classes/Messaging/MessagingScenes.h"
#include "platform/ui/NavigationController.h"

void GroupConversationViewController::rightBarButtonItemClicked() {
    auto details = chatSceneAs<GroupDetailsTableViewController>("GroupDetailsTableViewController");
    auto navigation = navigationController();
    if (!details || !navigation) return;
    details->ID = targetId();
    details->purview = purview_;
    navigation->pushViewController(details, true);
}
