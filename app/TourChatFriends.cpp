// The tour's friends of the demo seeker: the address-book matching that a password login starts
// unseen and that pushes itself with its matches, the friends segment under its service rows,
// and the search for users who are not friends yet.
#include <nlohmann/json.hpp>

#include <memory>

#include "Classes/Messaging/AddContactsFriendsTableViewController.h"
#include "Classes/Messaging/FriendListViewController.h"
#include "Classes/Messaging/KQChatViewController.h"
#include "Classes/Messaging/TabControlButton.h"
#include "Classes/Messaging/UserSeachViewController.h"
#include "app/Tour.h"
#include "platform/base/Clock.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"

namespace kqx::app {

namespace {

constexpr int kFriendsSegment = 3;

}  // namespace

void Tour::chatContactsMatchedStep() {
    step("chat-contacts-matched", [&] {
        // The chat tab loads with its view; a second later the login's matching starts unseen.
        if (!selectTab(2)) return false;
        auto navigation = driver_.navigationController();
        if (!navigation) return false;
        auto tab = std::dynamic_pointer_cast<KQChatViewController>(navigation->viewControllers().front());
        if (!tab) return false;
        base::Clock::advance(1.0);
        driver_.settle(0.5);
        std::shared_ptr<AddContactsFriendsTableViewController> matching;
        const bool pushed = waitFor([&] {
            driver_.settle(0.1);
            matching = std::dynamic_pointer_cast<AddContactsFriendsTableViewController>(
                navigation->topViewController());
            return matching && matching->seachResults().size() == 10;
        });
        driver_.settle(1);
        return pushed && matching->hideMode() && matching->count() == 23 &&
               driver_.hasText("通讯录名称 : 金经理");
    });
    // Back where the walk was.
    if (auto navigation = driver_.navigationController()) navigation->popToRootViewControllerAnimated(false);
    driver_.settle(0.5);
    selectTab(0);
    driver_.settle(0.5);
}

void Tour::chatFriendsSteps() {
    std::shared_ptr<KQChatViewController> tab;
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<FriendListViewController> friends;
    step("chat-friends", [&] {
        friends = std::dynamic_pointer_cast<FriendListViewController>(openChatSegment(kFriendsSegment));
        navigation = driver_.navigationController();
        tab = navigation ? std::dynamic_pointer_cast<KQChatViewController>(navigation->viewControllers().front())
                         : nullptr;
        if (!friends || !tab) return false;
        friends->reloadFriendData();
        const bool listed = waitFor([&] { return friends->friends().size() >= 3; });
        driver_.settle(1);
        return listed && driver_.hasText("好友推荐") && driver_.hasText("企业招聘");
    });

    step("chat-user-search", [&] {
        if (!friends || !navigation || !driver_.tap(friends->rightBtn())) return false;
        driver_.settle(0.5);
        auto search = std::dynamic_pointer_cast<UserSeachViewController>(navigation->topViewController());
        if (!search) return false;
        if (!driver_.tap(search->userSeachTextField()) || !driver_.typeText("文") || !driver_.typeText("\n"))
            return false;
        const bool found = waitFor([&] { return search->seachResults().size() == 2; });
        driver_.settle(1);
        return found && search->seachResultCountLab()->text() == "搜索结果(2)";
    });

    // Back to the conversations for the walk's later steps.
    if (navigation) navigation->popToRootViewControllerAnimated(false);
    driver_.settle(0.5);
    if (tab) driver_.tap(tab->tabBtns()[0]);
    driver_.settle(0.5);
}

}  // namespace kqx::app
