// The tour's walk through the chat tab's own bar as the demo seeker: the request icon lit by the
// pending friend and join requests (and the tab's badge counting them), the chat-room segment
// with its create button, the friend requests with one accepted, and the join requests of the
// seeker's group.
#include <nlohmann/json.hpp>

#include <memory>

#include "Classes/Kit/models/KQUnreadMessagesCount.h"
#include "Classes/Messaging/AgreeOrRejectTableViewCell.h"
#include "Classes/Messaging/KQChatViewController.h"
#include "Classes/Messaging/MessageNotificationViewController.h"
#include "Classes/Messaging/TabControlButton.h"
#include "app/Tour.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

namespace kqx::app {

void Tour::chatTabSteps() {
    std::shared_ptr<KQChatViewController> tab;
    std::shared_ptr<ui::NavigationController> navigation;
    step("chat-segments", [&] {
        if (!selectTab(2)) return false;
        navigation = driver_.navigationController();
        if (!navigation) return false;
        navigation->popToRootViewControllerAnimated(false);
        driver_.settle(1);
        tab = std::dynamic_pointer_cast<KQChatViewController>(navigation->topViewController());
        if (!tab) return false;
        // The demo seeker has two friend requests and a join request waiting.
        return waitFor([&] {
            return tab->requestsIconName() == KQChatViewController::kNewRequestsIcon &&
                   KQUnreadMessagesCount::shareInstance().chatCount() == "3" && driver_.badge(2).has_value();
        });
    });

    step("chat-segment-rooms", [&] {
        if (!tab || !driver_.tap(tab->tabBtns()[KQChatViewController::kChatroomSegment])) return false;
        driver_.settle(0.5);
        auto create = tab->createChatroomButton();
        return create && ui::testing::Driver::isVisible(*create) &&
               !tab->tabViews()[KQChatViewController::kChatroomSegment]->isHidden();
    });

    std::shared_ptr<MessageNotificationViewController> requests;
    step("chat-requests-friends", [&] {
        if (!tab || !navigation) return false;
        if (!driver_.tap(tab->navigationItem().leftBarButtonItem()->customView)) return false;
        driver_.settle(1);
        requests = std::dynamic_pointer_cast<MessageNotificationViewController>(navigation->topViewController());
        if (!requests) return false;
        const bool listed = waitFor([&] { return requests->FriendsNoticeArr().size() == 2; }) &&
                            (picturesArrived() || why("the senders' portraits did not come"));
        driver_.settle(1);
        return listed && requests->tabIndex() == MessageNotificationViewController::kFriendsTag &&
               driver_.hasText("添加你为好友");
    });

    step("chat-request-accepted", [&] {
        if (!requests) return false;
        auto cell = std::dynamic_pointer_cast<AgreeOrRejectTableViewCell>(
            requests->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, 1}));
        if (!cell || !driver_.tap(cell->agreeBtn())) return false;
        const bool answered = waitFor([&] { return requests->FriendsNoticeArr().size() == 1; }) &&
                              (picturesArrived() || why("the senders' portraits did not come"));
        driver_.settle(0.3);
        return answered && driver_.hudTexts().size() <= 1;
    });

    step("chat-requests-groups", [&] {
        if (!requests || !driver_.tap(requests->GroupNoticeBtn())) return false;
        const bool listed = waitFor([&] { return requests->GroupNoticeArr().size() == 1; }) &&
                            (picturesArrived() || why("the senders' portraits did not come"));
        driver_.settle(1.5);
        return listed && driver_.hasText("申请加入 翡翠鉴赏小组");
    });

    // Back to the conversations for the walk's later steps.
    if (navigation) navigation->popToRootViewControllerAnimated(false);
    driver_.settle(1);
    if (tab) driver_.tap(tab->tabBtns()[0]);
    driver_.settle(0.5);
}

}  // namespace kqx::app
