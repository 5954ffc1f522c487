/*
 * Opens the member list of the room on show, handing it the room's id, its title and the signed-in
 * user's standing there.
 */
#include "Classes/Messaging/ChatroomConversationViewController.h"

#include "Classes/Messaging/ChatroomMemberCollectionViewController.h"
#include "Classes/Messaging/MessagingScenes.h"
#include "platform/ui/NavigationController.h"

void ChatroomConversationViewController::toMemberList() {
    auto members =
        chatSceneAs<ChatroomMemberCollectionViewController>("ChatroomMemberCollectionViewController");
    auto navigation = navigationController();
    // Without the scene or a navigation controller the tap does nothing.
    if (!members || !navigation) return;
    members->ChatroomID = targetId();
    members->ChatroomName = title();
    members->purview = purview_;
    navigation->pushViewController(members, true);
}
