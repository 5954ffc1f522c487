#pragma once

// The app's messaging screens against the demo backend and the demo messaging world: the
// account fixture with the chat scenes registered and, when a test needs the store, the demo
// seeker connected through the app's info provider.
#include <nlohmann/json.hpp>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQChatService.h"
#include "Classes/Messaging/ChatDataSource.h"
#include "Classes/Messaging/MessagingScenes.h"
#include "im/client/VXConnectionStatus.h"
#include "im/client/VXIMClient.h"
#include "im/kit/core/VXIM.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "sandbox/RecordFields.h"
#include "tests/support/AccountScreensFixture.h"
#include "tests/support/TestEnvironment.h"

namespace kqx::testing {

// The demo seeker's own group: the seeker created it, with one other member.
inline constexpr const char* kOwnGroup = "800002";

class MessagingScreensTest : public AccountScreensTest {
  protected:
    void SetUp() override {
        AccountScreensTest::SetUp();
        registerMessagingScenes();
    }

    // The screen on top of the navigation stack, when it is a Screen.
    template <class Screen>
    std::shared_ptr<Screen> top() {
        return std::dynamic_pointer_cast<Screen>(driver.navigationController()->topViewController());
    }

    // Pops the top screen and lets the answers its return asked for land.
    void back() {
        driver.navigationController()->popViewControllerAnimated(false);
        driver.settle();
        ASSERT_TRUE(allAnswersLanded());
    }

    // Types text into the field (none for "") and presses return; the answers land.
    bool search(const std::shared_ptr<ui::TextField>& field, const std::string& text) {
        if (!driver.tap(field) || !driver.clearText()) return false;
        if ((!text.empty() && !driver.typeText(text)) || !driver.typeText("\n")) return false;
        driver.settle();
        return allAnswersLanded();
    }

    // The requests of one action the backend received, in order.
    std::vector<sandbox::BackendRequest> sent(const std::string& action) {
        std::vector<sandbox::BackendRequest> found;
        for (const auto& request : backend->requests())
            if (request.action == action) found.push_back(request);
        return found;
    }

    // The demo seeker signed in and connected as the app's launch and login do: the kit's
    // look-ups go to the app's provider. Its demo conversations are stored once this returns
    // true.
    bool connectSeeker() {
        signInAsSeeker();
        KQChatService::install(ChatDataSource::sharedPointer());
        VXIM::sharedVXIM().setUserInfoDataSource(ChatDataSource::sharedPointer());
        VXIM::sharedVXIM().setGroupInfoDataSource(ChatDataSource::sharedPointer());
        KQAccount account;
        account.UserId = kSeekerId;
        account.UserType = "0";
        account.Token = std::string("token-") + kSeekerId;
        KQChatService::connect(account);
        return waitFor([] { return messagingConnectionStatus() == VXConnectionStatusConnected; });
    }

    // The demo data's messages of the seeker's conversation: private (1) with targetId, or in
    // the group (3) targetId.
    static int demoMessagesOf(int type, const std::string& targetId) {
        int count = 0;
        for (const char* file : {"messages.json", "conversations.json"}) {
            std::ifstream in(demoDataFolder() + "/" + file);
            const auto data = nlohmann::json::parse(in, nullptr, false);
            if (!data.is_object() || !data.contains("messages") || !data["messages"].is_array()) continue;
            for (const auto& message : data["messages"]) {
                const std::string from = sandbox::fields::textOrNumber(message, "from");
                const std::string to = sandbox::fields::textOrNumber(message, "to");
                if (message.value("type", 0) != type) continue;
                const bool seekers =
                    type == 1 ? (from == kSeekerId && to == targetId) || (from == targetId && to == kSeekerId)
                              : to == targetId;
                if (seekers) ++count;
            }
        }
        return count;
    }

    // Every demo message of the seeker's conversation is stored, so that none arrives later.
    bool demoConversationStored(int type, const std::string& targetId) {
        const int expected = demoMessagesOf(type, targetId);
        return expected > 0 && waitFor([&] {
                   return VXIMClient::sharedVXIMClient().getMessageCount(
                              static_cast<VXConversationType>(type), targetId) == expected;
               });
    }
};

}  // namespace kqx::testing
