/*
 * Adds two things to the base conversation screen: an unread-count update once the base view has
 * loaded, and an animated pop after the base back-button handling.
 */
#include "im/kit/services/VXPublicServiceChatViewController.h"

#include "platform/ui/NavigationController.h"

void VXPublicServiceChatViewController::viewDidLoad() {
    VXConversationViewController::viewDidLoad();
    notifyUpdateUnreadMessageCount();
}

void VXPublicServiceChatViewController::leftBarButtonItemPressed() {
    VXConversationViewController::leftBarButtonItemPressed();
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}
