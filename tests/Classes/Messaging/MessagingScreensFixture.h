#pragma once

// The app's messaging screens against the demo backend and the demo messaging world: the
// account fixture with the chat scenes registered and, when a test needs the store, the demo
// seeker connected through the app's info provider.
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQChatService.h"
#include "Classes/Messaging/ChatDataSource.h"
#include "Classes/Messaging/MessagingScenes.h"
#include "im/client/VXConnectionStatus.h"
#include "im/client/VXIMClient.h"
#include "im/kit/core/VXIM.h"
#include "sandbox/RecordFields.h"
#include "tests/support/AccountScreensFixture.h"
#include "tests/support/TestEnvironment.h"

namespace kqx::testing {

class MessagingScreensTest : public AccountScreensTest {
  protected:
    void SetUp() override {
        AccountScreensTest::SetUp();
        registerMessagingScenes();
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
