// The tour's groups of the demo seeker: the group segment with the seeker's two groups, and the
// search for groups to join, opened from the segment's field, and the owner's picker of friends
// to add to a group, and the group creation form, filled but not saved; the member grid of the
// seeker's own group with the owner's tiles, and in removal mode.
#include <memory>
#include <string>

#include "Classes/Messaging/CreateGroupViewController.h"
#include "Classes/Messaging/FriendListForJoinGroupTableViewController.h"
#include "Classes/Messaging/GroupListViewController.h"
#include "Classes/Messaging/GroupMemberCollectionViewCell.h"
#include "Classes/Messaging/GroupMemberCollectionViewController.h"
#include "Classes/Messaging/GroupSeachViewController.h"
#include "Classes/Messaging/KQChatViewController.h"
#include "Classes/Messaging/TabControlButton.h"
#include "app/Tour.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

namespace kqx::app {

namespace {

constexpr int kGroupsSegment = 1;
// The seeker's own group of the demo world, which the seeker created.
constexpr const char* kOwnGroup = "800002";
constexpr const char* kSeekerId = "238514";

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

    // The member grid of the seeker's own group as its owner sees it: the members, then the
    // tiles that add members and turn on removal mode.
    std::shared_ptr<GroupMemberCollectionViewController> members;
    step("chat-group-members", [&] {
        if (!navigation) return false;
        navigation->popToRootViewControllerAnimated(false);
        driver_.settle(0.5);
        members = std::dynamic_pointer_cast<GroupMemberCollectionViewController>(
            ui::Storyboard::storyboardWithName("KQChat")->instantiateViewControllerWithIdentifier(
                "GroupMemberCollectionViewController"));
        if (!members) return false;
        members->ID = kOwnGroup;
        members->purview = "100";
        members->createID = kSeekerId;
        navigation->pushViewController(members, false);
        driver_.settle(0.5);
        if (!waitFor([&] { return members->members().size() >= 2; })) return false;
        driver_.settle(1);
        const int count = static_cast<int>(members->members().size());
        return members->collectionView()->numberOfItemsInSection(0) == count + 2 &&
               members->title() == "群成员列表(" + std::to_string(count) + ")";
    });

    // Removal mode: every member but the creator can be removed; Done ends it.
    step("chat-group-members-removal", [&] {
        if (!members) return false;
        const int count = static_cast<int>(members->members().size());
        if (!driver_.selectItem(members->collectionView(), 0, count + 1)) return false;
        driver_.settle(0.5);
        int removable = 0;
        for (int index = 0; index < count; ++index) {
            auto cell = std::dynamic_pointer_cast<GroupMemberCollectionViewCell>(
                members->collectionView()->cellForItemAtIndexPath({0, index}));
            if (!cell) return false;
            if (!cell->delBtn()->isHidden()) ++removable;
            if (cell->userId == kSeekerId && !cell->delBtn()->isHidden()) return false;
        }
        auto done = members->navigationItem().rightBarButtonItem();
        return members->isDeleteStatus() && removable == count - 1 && done &&
               done->systemItem == ui::BarButtonSystemItem::Done;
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

    // Back to the conversations for the walk's later steps.
    if (groups)
        if (auto field = groups->seachTextField()) field->setText("");
    openChatSegment(0);
    driver_.settle(0.5);
}

}  // namespace kqx::app
