// The tour's groups of the demo seeker: the group segment with the seeker's two groups, and the
// search for groups to join, opened from the segment's field, and the owner's picker of friends
// to add to a group, and the group creation form, filled but not saved; the details page of the
// seeker's own group, as its owner, and of a group the seeker is only a member of.
#include <memory>
#include <string>

#include "Classes/Messaging/CreateGroupViewController.h"
#include "Classes/Messaging/FriendListForJoinGroupTableViewController.h"
#include "Classes/Messaging/GroupConversationViewController.h"
#include "Classes/Messaging/GroupDetailsTableViewController.h"
#include "Classes/Messaging/GroupListViewController.h"
#include "Classes/Messaging/GroupSeachViewController.h"
#include "Classes/Messaging/KQChatViewController.h"
#include "Classes/Messaging/TabControlButton.h"
#include "app/Tour.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

namespace kqx::app {

namespace {

constexpr int kGroupsSegment = 1;
// The seeker owns the first and is a member of the second.
constexpr const char* kOwnGroup = "800002";
constexpr const char* kMemberGroup = "800001";

}  // namespace

void Tour::chatGroupsSteps() {
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<GroupListViewController> groups;
    step("chat-groups", [&] {
        groups = std::dynamic_pointer_cast<GroupListViewController>(openChatSegment(kGroupsSegment));
        navigation = driver_.navigationController();
        if (!groups || !navigation) return false;
        groups->reloadGroupData();
        const bool listed = waitFor([&] { return groups->groups().size() >= 2; });
        driver_.settle(1);
        return listed && driver_.hasText("翡翠鉴赏小组");
    });

    step("chat-group-search", [&] {
        if (!groups || !navigation) return false;
        if (!driver_.tap(groups->seachTextField()) || !driver_.typeText("黄金") || !driver_.typeText("\n"))
            return false;
        driver_.settle(0.5);
        auto search = std::dynamic_pointer_cast<GroupSeachViewController>(navigation->topViewController());
        if (!search) return false;
        const bool found = waitFor([&] { return search->seachResults().size() == 10; });
        driver_.settle(1);
        return found && search->seachResultCountLab()->text() == "搜索结果(25)";
    });

    // The creation form from the segment's create button, every field filled; nothing is sent.
    step("chat-group-create", [&] {
        if (!navigation || !groups) return false;
        navigation->popToRootViewControllerAnimated(false);
        driver_.settle(0.5);
        if (!driver_.tap(groups->createGroupBtn())) return false;
        driver_.settle(0.5);
        auto form = std::dynamic_pointer_cast<CreateGroupViewController>(navigation->topViewController());
        if (!form || !driver_.tap(form->nameText()) || !driver_.typeText("金饰设计同好")) return false;
        form->returnTypeName("黄金首饰");
        if (!driver_.tap(form->infoText()) || !driver_.typeText("分享金饰设计稿与打版心得，欢迎设计师加入。"))
            return false;
        if (!driver_.tap(form->agreeBtn())) return false;
        form->view()->endEditing(true);
        driver_.settle(0.5);
        return form->title() == "创建群" && form->agreeBtn()->isSelected() &&
               form->typeLab()->text() == "黄金首饰" &&
               driver_.hasText(CreateChatroomTableViewController::infoCount(form->infoText()->text()));
    });

    // A group's details page from its conversation's info button, once loaded; nothing is changed.
    auto openDetails = [&](const std::string& groupId) -> std::shared_ptr<GroupDetailsTableViewController> {
        if (!navigation || !groups) return nullptr;
        navigation->popToRootViewControllerAnimated(false);
        driver_.settle(0.5);
        const auto& listed = groups->groups();
        for (std::size_t row = 0; row < listed.size(); ++row)
            if (listed[row] && listed[row]->GroupId == groupId)
                driver_.selectRow(groups->groupTableView(), 0, static_cast<int>(row));
        driver_.settle(0.5);
        auto conversation = topScreen<GroupConversationViewController>();
        auto info = conversation ? conversation->navigationItem().rightBarButtonItem() : nullptr;
        if (!info) return nullptr;
        info->press();
        driver_.settle(0.5);
        auto details = topScreen<GroupDetailsTableViewController>();
        if (!details || !waitFor([&] { return details->IDText()->text() == groupId; })) return nullptr;
        // The member and creator portraits come from the demo's web files.
        waitFor([&] {
            return details->memberImgBtn().front()->imageForState(ui::ControlStateNormal) &&
                   details->createImgView()->image();
        });
        driver_.settle(1);
        return details;
    };

    step("chat-group-details-owner", [&] {
        auto details = openDetails(kOwnGroup);
        if (!details) return why("the own group's details did not load");
        const auto save = details->navigationItem().rightBarButtonItem();
        return details->nameText()->text() == "翡翠鉴赏小组" &&
               !details->memberImgBtn().front()->isHidden() && details->typeText()->text() == "玉石翡翠" &&
               !details->infoText()->text().empty() && save && save->title == "保存" &&
               details->outBtn()->currentTitle() == GroupDetailsTableViewController::kDismissTitle;
    });

    // The owner's picker for the seeker's own group, one friend checked; nothing is sent.
    step("chat-group-invite", [&] {
        if (!navigation) return false;
        navigation->popToRootViewControllerAnimated(false);
        driver_.settle(0.5);
        auto picker = std::dynamic_pointer_cast<FriendListForJoinGroupTableViewController>(
            ui::Storyboard::storyboardWithName("KQChat")->instantiateViewControllerWithIdentifier(
                "FriendListForJoinGroupTableViewController"));
        if (!picker) return false;
        picker->groupId = "800002";
        navigation->pushViewController(picker, false);
        driver_.settle(0.5);
        if (!waitFor([&] { return !picker->friends().empty(); })) return false;
        driver_.settle(0.5);
        auto cell = std::dynamic_pointer_cast<FriendListForJoinGroupTableViewCell>(
            picker->tableView()->cellForRowAtIndexPath({0, 0}));
        if (!cell || !driver_.tap(cell->selectBtn())) return false;
        driver_.settle(0.5);
        return picker->rightBtn()->currentTitle() == "确定(1/" + std::to_string(picker->count()) + ")";
    });

    step("chat-group-details-member", [&] {
        auto details = openDetails(kMemberGroup);
        if (!details) return why("the member's group details did not load");
        return details->outBtn()->currentTitle() == GroupDetailsTableViewController::kQuitTitle &&
               !details->navigationItem().rightBarButtonItem() && !details->nameText()->isEnabled();
    });

    // Back to the conversations for the walk's later steps.
    if (groups)
        if (auto field = groups->seachTextField()) field->setText("");
    openChatSegment(0);
    driver_.settle(0.5);
}

}  // namespace kqx::app
