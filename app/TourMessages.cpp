// The tour's messaging step: the signed-in seeker's demo conversations arrive after the login and
// show on the chat tab.
#include <memory>
#include <string>
#include <vector>

#include "Classes/Foundation/KQCustormTabBarController.h"
#include "Classes/Kit/models/KQUnreadMessagesCount.h"
#include "app/Tour.h"
#include "im/client/VXConnectionStatus.h"
#include "im/client/VXConversation.h"
#include "im/client/VXIMClient.h"
#include "im/client/VXMessagingTypes.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Window.h"

namespace kqx::app {

void Tour::seekerMessagesSynced() {
    step("seeker-messages-synced", [&] {
        auto* window = ui::testing::Driver::keyWindow();
        auto tabs = std::dynamic_pointer_cast<KQCustormTabBarController>(window ? window->rootViewController()
                                                                                : nullptr);
        // The conversations as they arrived, on the chat tab whose badge counts them.
        if (!tabs || !selectTab(kChatTab)) return false;
        auto& client = VXIMClient::sharedVXIMClient();
        auto badge = [&]() -> std::string {
            auto chat = tabs->chat();
            return chat ? chat->tabBarItem()->badgeValue().value_or("") : std::string();
        };
        // Connected, both demo conversations stored, and the badge showing what the chat tab
        // counts (the app's chat count and the unread private and group messages).
        return waitFor([&] {
            if (client.getConnectionStatus() != VXConnectionStatusConnected) return false;
            if (!client.getConversation(VXConversationTypePrivate, kDemoCompanyId) ||
                !client.getConversation(VXConversationTypeGroup, kDemoGroupId)) {
                return false;
            }
            const std::string counted = KQUnreadMessagesCount::shareInstance().chatBadgeValue();
            return counted != "0" && badge() == counted && tabLoaded();
        });
    });
}

}  // namespace kqx::app
