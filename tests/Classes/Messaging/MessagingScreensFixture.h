#pragma once

// The app's messaging screens against the demo backend and the demo messaging world: the
// account fixture with the chat scenes registered and, when a test needs the store, the demo
// seeker connected through the app's info provider.
#include <string>

#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQChatService.h"
#include "Classes/Messaging/ChatDataSource.h"
#include "Classes/Messaging/MessagingScenes.h"
#include "im/client/VXConnectionStatus.h"
#include "im/kit/core/VXIM.h"
#include "tests/support/AccountScreensFixture.h"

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
};

}  // namespace kqx::testing
