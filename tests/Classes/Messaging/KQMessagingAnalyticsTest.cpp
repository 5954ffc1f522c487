// The page names the app's messaging screens report to the analytics service.
#include <vector>

#include "Classes/Messaging/ChatroomConversationViewController.h"
#include "Classes/Messaging/FriendConversationViewController.h"
#include "Classes/Messaging/GroupDetailsTableViewController.h"
#include "Classes/Messaging/GroupConversationViewController.h"
#include "Classes/Messaging/GroupMemberCollectionViewController.h"
#include "Classes/Messaging/KQChatViewController.h"
#include "Classes/Messaging/MessageNotificationViewController.h"
#include "Classes/Messaging/MessagingScenes.h"
#include "Classes/Messaging/PersonalDetailsPageViewController.h"
#include "tests/support/PageNamesTesting.h"

namespace {

using kqx::testing::makeScreen;
using kqx::testing::PageRow;

// Adds the chat scenes to the shared page-name fixture. The base set-up runs first and the
// registration follows in the same SetUp, so the scenes are in place before a test body asks for a
// screen.
class KQMessagingAnalyticsTest : public kqx::testing::PageNamesTest {
  protected:
    void SetUp() override {
        PageNamesTest::SetUp();
        registerMessagingScenes();
    }
};

// Each messaging screen adds its row here.
std::vector<PageRow> messagingPageRows() {
    // A row holds a label, a maker for the screen and the page name expected from it. The maker is
    // named here and not called, so building the table creates no screen. The names are compared
    // as text, so renaming a page in the app means changing its row too.
    return {
        {"chat tab", makeScreen<KQChatViewController>, "聊天页"},
        {"requests", makeScreen<MessageNotificationViewController>, "消息通知页"},
        {"friend conversation", makeScreen<FriendConversationViewController>, "好友会话页"},
        {"group conversation", makeScreen<GroupConversationViewController>, "群会话页"},
        {"chat-room conversation", makeScreen<ChatroomConversationViewController>, "聊天室会话页"},
        {"personal details", makeScreen<PersonalDetailsPageViewController>, "个人详情页"},
        {"group details", makeScreen<GroupDetailsTableViewController>, "群详情页"},
        {"group members", makeScreen<GroupMemberCollectionViewController>, "群成员列表页"},
    };
}

TEST_F(KQMessagingAnalyticsTest, EachScreenReportsItsPageWhenShownAndWhenCovered) {
    // Signing in comes before the rows are handed over, so the screens are made for a signed-in
    // seeker.
    signInAsSeeker();
    expectPageNames(messagingPageRows());
}

}  // namespace
