/*
 * Fills the storyboard registry with one factory per messaging screen, and makes screens back out
 * of it by name. registerMessagingScenes has to run before chatScene can find a scene registered
 * here. Registration hands over factories alone, so no screen is built until the storyboard is
 * asked for one.
 */
#include "Classes/Messaging/MessagingScenes.h"

#include <memory>

#include "Classes/Foundation/KQCustormTabBarController.h"
#include "Classes/Messaging/AddContactsFriendsTableViewController.h"
#include "Classes/Messaging/ApplyAddAsFriendViewController.h"
#include "Classes/Messaging/ApplyToJoinGroupViewController.h"
#include "Classes/Messaging/ChatroomListViewController.h"
#include "Classes/Messaging/ChatroomMemberCollectionViewController.h"
#include "Classes/Messaging/ChatroomTypeListViewController.h"
#include "Classes/Messaging/CreateChatroomTableViewController.h"
#include "Classes/Messaging/CreateGroupViewController.h"
#include "Classes/Messaging/FriendListForJoinGroupTableViewController.h"
#include "Classes/Messaging/FriendListViewController.h"
#include "Classes/Messaging/GroupDetailsTableViewController.h"
#include "Classes/Messaging/GroupListViewController.h"
#include "Classes/Messaging/GroupMemberCollectionViewController.h"
#include "Classes/Messaging/GroupSeachViewController.h"
#include "Classes/Messaging/KQChatViewController.h"
#include "Classes/Messaging/MessageNotificationViewController.h"
#include "Classes/Messaging/PersonalDetailsPageViewController.h"
#include "Classes/Messaging/UserSeachViewController.h"
#include "platform/ui/Storyboard.h"

namespace {

// Ties an identifier to a factory for Screen, which must be default-constructible and derive from
// the type the registry's factories return. Each run of the factory makes a fresh screen, so two
// openings of a scene share no view state.
template <class Screen>
void registerChatScene(const char* identifier) {
    ui::Storyboard::registerScene(kChatStoryboardName, identifier, [] { return std::make_shared<Screen>(); });
}

}  // namespace

void registerMessagingScenes() {
    const char* chat = KQCustormTabBarController::kChatStoryboard;
    // The root is registered under the tab bar controller's own name for the board, and only when
    // that board has no initial screen yet: one set earlier by other code stays. The scenes below
    // have no such check and are registered again on every call, with equivalent factories.
    if (!ui::Storyboard::hasInitialViewController(chat))
        ui::Storyboard::registerStoryboard(chat, [] { return std::make_shared<KQChatViewController>(); });

    // The identifiers are plain strings that the compiler doesn't match against the class beside
    // them. A misspelt one shows up only at run time, as a null from chatScene.
    registerChatScene<GroupListViewController>("GroupListViewController");
    registerChatScene<ChatroomTypeListViewController>("ChatroomTypeListViewController");
    registerChatScene<FriendListViewController>("FriendListViewController");
    registerChatScene<CreateChatroomTableViewController>("CreateChatroomTableViewController");
    registerChatScene<AddContactsFriendsTableViewController>("AddContactsFriendsTableViewController");
    registerChatScene<MessageNotificationViewController>("MessageNotificationViewController");
    registerChatScene<PersonalDetailsPageViewController>("PersonalDetailsPageViewController");
    registerChatScene<GroupDetailsTableViewController>("GroupDetailsTableViewController");
    registerChatScene<ChatroomMemberCollectionViewController>("ChatroomMemberCollectionViewController");
    registerChatScene<UserSeachViewController>("UserSeachViewController");
    registerChatScene<ApplyAddAsFriendViewController>("ApplyAddAsFriendViewController");
    registerChatScene<GroupSeachViewController>("GroupSeachViewController");
    registerChatScene<ApplyToJoinGroupViewController>("ApplyToJoinGroupViewController");
    registerChatScene<FriendListForJoinGroupTableViewController>("FriendListForJoinGroupTableViewController");
    registerChatScene<ChatroomListViewController>("ChatroomListViewController");
    registerChatScene<CreateGroupViewController>("CreateGroupViewController");
    registerChatScene<GroupMemberCollectionViewController>("GroupMemberCollectionViewController");
}

std::shared_ptr<ui::ViewController> chatScene(const std::string& identifier) {
    auto board = ui::Storyboard::storyboardWithName(kChatStoryboardName);
    // A board that can't be found ends in null too, and chatSceneAs passes it on, since casting a
    // null pointer gives null. Callers have to test the result before pushing it.
    return board ? board->instantiateViewControllerWithIdentifier(identifier) : nullptr;
}
