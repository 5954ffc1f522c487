// The page names the app's messaging screens report to the analytics service.
#include <vector>

#include "Classes/Messaging/KQChatViewController.h"
#include "Classes/Messaging/MessageNotificationViewController.h"
#include "Classes/Messaging/MessagingScenes.h"
#include "tests/support/PageNamesTesting.h"

namespace {

using kqx::testing::makeScreen;
using kqx::testing::PageRow;

class KQMessagingAnalyticsTest : public kqx::testing::PageNamesTest {
  protected:
    void SetUp() override {
        PageNamesTest::SetUp();
        registerMessagingScenes();
    }
};

// Each messaging screen adds its row here.
std::vector<PageRow> messagingPageRows() {
    return {
        {"chat tab", makeScreen<KQChatViewController>, "聊天页"},
        {"requests", makeScreen<MessageNotificationViewController>, "消息通知页"},
    };
}

TEST_F(KQMessagingAnalyticsTest, EachScreenReportsItsPageWhenShownAndWhenCovered) {
    signInAsSeeker();
    expectPageNames(messagingPageRows());
}

}  // namespace
