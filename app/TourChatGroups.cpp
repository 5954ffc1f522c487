// The tour's groups of the demo seeker: the group segment with the seeker's two groups, and the
// search for groups to join, opened from the segment's field, and the owner's picker of friends
// to add to a group, and the group creation form, filled but not saved; the details page of the
// seeker's own group as its owner, its member grid with the owner's tiles and in removal mode, the
// picker from the grid's add tile, and the details of a group the seeker is only a member of.
#include <memory>
#include <string>

#include "Classes/Messaging/CreateGroupViewController.h"
#include "Classes/Messaging/FriendListForJoinGroupTableViewController.h"
#include "Classes/Messaging/GroupConversationViewController.h"
#include "Classes/Messaging/GroupDetailsTableViewController.h"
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
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

namespace kqx::app {

namespace {

constexpr int kGroupsSegment = 1;
// The seeker owns the first and is a member of the second.
constexpr const char* kOwnGroup = "800002";
constexpr const char* kMemberGroup = "800001";
// The seeker created the own group.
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
        // The form offers nothing that puts the keyboard away short of leaving it: it stays up
        // under the description, with every field above it.
        if (!driver_.tap(form->agreeBtn())) return false;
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
        // The member and creator portraits come from the demo's web files: the placeholders show
        // until they have.
        if (!picturesArrived()) return nullptr;
        driver_.settle(1);
        return details;
    };

    std::shared_ptr<GroupDetailsTableViewController> ownDetails;
    step("chat-group-details-owner", [&] {
        auto details = ownDetails = openDetails(kOwnGroup);
        if (!details) return why("the own group's details did not load");
        const auto save = details->navigationItem().rightBarButtonItem();
        return details->nameText()->text() == "翡翠鉴赏小组" &&
               !details->memberImgBtn().front()->isHidden() && details->typeText()->text() == "玉石翡翠" &&
               !details->infoText()->text().empty() && save && save->title == "保存" &&
               details->outBtn()->currentTitle() == GroupDetailsTableViewController::kDismissTitle;
    });

    // The member grid of the seeker's own group as its owner sees it, from the details page's
    // member row: the members, then the tiles that add members and turn on removal mode.
    std::shared_ptr<GroupMemberCollectionViewController> members;
    step("chat-group-members", [&] {
        if (!ownDetails || !driver_.selectRow(ownDetails->tableView(), 0, GroupDetailsTableViewController::kMembersRow))
            return why("the member row did not open");
        driver_.settle(0.5);
        members = topScreen<GroupMemberCollectionViewController>();
        if (!members) return why("no member grid");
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

    // The owner's picker from the grid's add tile, once Done has ended removal mode; one friend
    // checked, nothing sent.
    step("chat-group-invite", [&] {
        if (!members) return why("no member grid");
        if (auto done = members->navigationItem().rightBarButtonItem()) done->press();
        driver_.settle(0.5);
        const int count = static_cast<int>(members->members().size());
        if (members->isDeleteStatus() || !driver_.selectItem(members->collectionView(), 0, count))
            return why("the add tile did not open");
        driver_.settle(0.5);
        auto picker = topScreen<FriendListForJoinGroupTableViewController>();
        if (!picker || picker->groupId != kOwnGroup) return why("no picker for the own group");
        if (!waitFor([&] { return !picker->friends().empty(); })) return false;
        driver_.settle(0.5);
        // The friends' portraits load for the picker's own size: the picture waits for them.
        if (!picturesArrived()) return why("the friends' portraits did not come");
        auto cell = std::dynamic_pointer_cast<FriendListForJoinGroupTableViewCell>(
            picker->tableView()->cellForRowAtIndexPath({0, 0}));
        if (!cell || !driver_.tap(cell->selectBtn())) return false;
        driver_.settle(0.5);
        return picker->rightBtn()->currentTitle() == "确定(1/" + std::to_string(picker->count()) + ")" &&
               (picturesArrived() || why("the friends' portraits did not come"));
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
