// The tour's walk through the app's own conversation screens as the demo seeker: the friend
// conversation with its banner, the friend's details behind its information button (the delete
// button, no toolbar), a group member's details with the toolbar, and that member followed.
#include <memory>
#include <string>

#include "Classes/Kit/widgets/KQADView.h"
#include "Classes/Messaging/ConversationListViewController.h"
#include "Classes/Messaging/FriendConversationViewController.h"
#include "Classes/Messaging/GroupConversationViewController.h"
#include "Classes/Messaging/KQChatViewController.h"
#include "Classes/Messaging/PersonalDetailsPageToolBar.h"
#include "Classes/Messaging/PersonalDetailsPageViewController.h"
#include "app/Tour.h"
#include "im/kit/core/VXConversationCell.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace kqx::app {
namespace {

// The demo company, the seeker's friend and the owner of the seeker's design group.
constexpr const char* kFriendId = "561207";

// The conversation list's row titled title; nullptr when it is not listed.
std::shared_ptr<VXConversationCell> conversationRow(ConversationListViewController& list,
                                                    const std::string& title) {
    const auto& table = list.conversationListTableView;
    const int count = table ? list.tableViewNumberOfRowsInSection(*table, 0) : 0;
    for (int row = 0; row < count; ++row) {
        auto cell = std::dynamic_pointer_cast<VXConversationCell>(
            table->cellForRowAtIndexPath(ui::IndexPath{0, row}));
        if (cell && cell->conversationTitle->text() == title) return cell;
    }
    return nullptr;
}

}  // namespace

void Tour::chatConversationScreensSteps() {
    auto navigation = driver_.navigationController();
    auto tab = navigation ? std::dynamic_pointer_cast<KQChatViewController>(navigation->topViewController())
                          : nullptr;
    auto list = tab ? tab->conversationList() : nullptr;

    // Opens the row titled title and returns its screen once its banner's answer came.
    auto openRow = [&](const std::string& title) -> std::shared_ptr<BannerConversationViewController> {
        if (!list || !navigation) return nullptr;
        navigation->popToRootViewControllerAnimated(false);
        driver_.settle(0.5);
        auto row = conversationRow(*list, title);
        if (!row || !driver_.tap(row)) return nullptr;
        driver_.settle(0.5);
        auto screen = topScreen<BannerConversationViewController>();
        if (!screen || !waitFor([&] { return screen->adView() && !screen->adView()->isLoading(); }))
            return nullptr;
        return screen;
    };

    step("chat-friend-conversation", [&] {
        auto screen = std::dynamic_pointer_cast<FriendConversationViewController>(openRow("金辉珠宝"));
        if (!screen) return why("no friend conversation");
        auto banner = screen->adView();
        if (!waitFor([&] { return banner->superview() && banner->adImg()->image() != nullptr; }))
            return why("the banner did not show");
        driver_.settle(0.6);
        return true;
    });

    std::shared_ptr<PersonalDetailsPageViewController> details;
    // The page once its user came.
    auto loaded = [&](const std::string& name) {
        details = topScreen<PersonalDetailsPageViewController>();
        return details && waitFor([&] { return details->title() == name; });
    };

    step("chat-friend-details", [&] {
        auto screen = topScreen<FriendConversationViewController>();
        if (!screen) return why("the friend conversation is gone");
        screen->navigationItem().rightBarButtonItem()->press();
        driver_.settle(0.5);
        if (!loaded("金辉珠宝")) return why("the friend's details did not load");
        driver_.settle(0.5);
        return !details->delBtn()->isHidden() && details->toolBar() == nullptr;
    });

    step("chat-group-member-details", [&] {
        auto screen = std::dynamic_pointer_cast<GroupConversationViewController>(openRow("珠宝设计交流群"));
        if (!screen) return why("no group conversation");
        // As a tap on the owner's portrait in the group's messages.
        screen->didTapCellPortrait(kFriendId);
        driver_.settle(0.5);
        if (!loaded("金辉珠宝")) return why("the member's details did not load");
        driver_.settle(0.5);
        return details->toolBar() != nullptr && details->delBtn()->isHidden();
    });

    step("chat-member-followed", [&] {
        auto follow = details && details->toolBar() ? details->toolBar()->addAttention.lock() : nullptr;
        if (!follow || !driver_.tap(follow)) return why("no follow button");
        if (!waitFor([&] { return follow->isSelected(); })) return why("the follow was not taken");
        driver_.settle(0.2);
        return true;
    });

    if (navigation) navigation->popToRootViewControllerAnimated(false);
    driver_.settle(1);
}

}  // namespace kqx::app
