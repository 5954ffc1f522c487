#include "Classes/Messaging/MessagingScenes.h"

#include <memory>

#include "Classes/Foundation/KQCustormTabBarController.h"
#include "Classes/Messaging/KQChatViewController.h"
#include "platform/ui/Storyboard.h"

void registerMessagingScenes() {
    const char* chat = KQCustormTabBarController::kChatStoryboard;
    if (!ui::Storyboard::hasInitialViewController(chat))
        ui::Storyboard::registerStoryboard(chat, [] { return std::make_shared<KQChatViewController>(); });
}
