// A group's member grid against the demo backend on loopback: the owner's extra tiles and
// removal mode, a member's details, removal with its confirmation, and the refresh chain with
// the details page.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Messaging/FriendListForJoinGroupTableViewController.h"
#include "Classes/Messaging/GroupDetailsTableViewController.h"
#include "Classes/Messaging/GroupMemberCollectionViewCell.h"
#include "Classes/Messaging/GroupMemberCollectionViewController.h"
#include "Classes/Messaging/MessagingScenes.h"
#include "Classes/Messaging/PersonalDetailsPageViewController.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Label.h"
#include "tests/Classes/Messaging/MessagingScreensFixture.h"

namespace kqx::testing {
namespace {

// The second member of the demo group, next to the owner. The removal test presses the button of
// tile 1 in the two-member grid and expects this id back as kickUserId.
constexpr const char* kOtherMember = "238601";

// The details page that SetUp shows is also the superViewController of each grid opened here, so a
// test follows the refresh chain by reading details->needRefresh.
class GroupMembersTest : public MessagingScreensTest {
  protected:
    // Signing in comes before the details page is shown, so the page and the grids pushed on it
    // run as the seeker, the same id openGrid passes as createID.
    void SetUp() override {
        MessagingScreensTest::SetUp();
        signInAsSeeker();
        details = show(std::make_shared<GroupDetailsTableViewController>());
    }

    // The grid as the details page opens it.
    std::shared_ptr<GroupMemberCollectionViewController> openGrid(std::optional<std::string> purview,
                                                                  const std::string& groupId = kOwnGroup) {
        auto grid = chatSceneAs<GroupMemberCollectionViewController>("GroupMemberCollectionViewController");
        // ASSERT_NE needs a function that returns void, so the failure is recorded with EXPECT_NE
        // and null goes back to the caller, which asserts on it.
        EXPECT_NE(grid, nullptr);
        if (!grid) return nullptr;
        // The fields are set before the push because showing the grid starts its first load, and
        // that request already carries groupId.
        grid->ID = groupId;
        grid->purview = std::move(purview);
        grid->createID = kSeekerId;
        grid->superViewController = details;
        push(grid);
        // The first list has been answered when this returns, so callers can read members(),
        // title() and the item count without waiting, and find one GetChatGroupItems request on
        // record.
        EXPECT_TRUE(allAnswersLanded());
        return grid;
    }

    // Five members, the creator (the seeker) first.
    void listFiveMembers() {
        // Has to be installed before openGrid, whose push sends the first load. Without it the
        // demo backend answers with its own group of two members.
        backend->handle("VexaroContacts", "GetChatGroupItems", [](const sandbox::BackendRequest&) {
            nlohmann::json rows = nlohmann::json::array();
            for (const char* id : {kSeekerId, "238601", "238602", "561207", "69135588"})
                rows.push_back({{"UserId", id}, {"UserName", std::string("成员") + id}, {"HeadPath", ""}});
            auto answer = sandbox::envelope("1", "", rows);
            // The total goes out as a string beside the rows and agrees with their number, so the
            // title's "(5)" holds for both.
            answer["count"] = "5";
            return answer;
        });
    }

    // Returns the base cell type so that the "+" and "-" tiles can be inspected too, by their
    // reuse identifiers.
    static std::shared_ptr<ui::CollectionViewCell> item(
        const std::shared_ptr<GroupMemberCollectionViewController>& grid, int index) {
        return grid->collectionView()->cellForItemAtIndexPath({0, index});
    }
    // Null when there is no cell at index or when it is of another class, so callers that are
    // unsure of the tile check the result first.
    static std::shared_ptr<GroupMemberCollectionViewCell> tile(
        const std::shared_ptr<GroupMemberCollectionViewController>& grid, int index) {
        return std::dynamic_pointer_cast<GroupMemberCollectionViewCell>(item(grid, index));
    }
    // Which member tiles show their remove button, in order.
    std::vector<bool> removeButtons(const std::shared_ptr<GroupMemberCollectionViewController>& grid) {
        // Pending interface work has to finish first, because the cells are read right after a
        // mode change or a reload.
        driver.settle();
        std::vector<bool> shown;
        // Counts over members(), not over the grid's items, so the extra tiles stay out: with five
        // members and seven items the result has five entries.
        for (int index = 0; index < static_cast<int>(grid->members().size()); ++index) {
            auto cell = tile(grid, index);
            // A missing cell is recorded as false, which keeps each entry at the index of its
            // member.
            shown.push_back(cell && !cell->delBtn()->isHidden());
        }
        return shown;
    }
    // Presses the remove button of the member tile at index and answers the confirmation.
    bool confirmRemoval(const std::shared_ptr<GroupMemberCollectionViewController>& grid, int index,
                        const std::string& answer) {
        // The result tells whether the dialog was shown and answered, not whether the member was
        // removed. It is false when the tile is missing, its button cannot be tapped, the question
        // or its title does not appear, or the alert has no such button.
        auto cell = tile(grid, index);
        if (!cell || !driver.tap(cell->delBtn())) return false;
        if (!waitForAlert(GroupMemberCollectionViewCell::kDeleteQuestion) || !driver.hasText("提示"))
            return false;
        if (!driver.pressAlertButton(answer)) return false;
        driver.settle();
        return true;
    }

    // Set in SetUp and shared by the grids a test opens, which makes its needRefresh the place
    // where a grid's changes become visible.
    std::shared_ptr<GroupDetailsTableViewController> details;
};

TEST_F(GroupMembersTest, TheOwnerGetsTheAddAndRemoveTilesOutsideRemovalModeOnly) {
    listFiveMembers();
    auto grid = openGrid("100");
    ASSERT_NE(grid, nullptr);
    const auto load = sent("GetChatGroupItems");
    // Exactly one request: opening the grid loads the list once, and appearing for the first time
    // does not add a second load.
    ASSERT_EQ(load.size(), 1u);
    // The comparison is between ordered lists, so a missing, additional or moved header fails it.
    EXPECT_EQ(headerNames(load.front()),
              (std::vector<std::string>{"userId", "userPwd", "groupId", "operateType", "createDateTime",
                                        "pageIndex", "pageSize"}));
    EXPECT_EQ(load.front().valueOr("groupId"), kOwnGroup);
    EXPECT_EQ(load.front().valueOr("pageSize"), "10000");
    EXPECT_EQ(grid->title(), "群成员列表(5)");

    // Five members plus the two extra tiles. The members take indexes 0 to 4, which puts "+" at 5
    // and "-" at 6.
    ASSERT_EQ(grid->collectionView()->numberOfItemsInSection(0), 7);
    driver.settle();
    ASSERT_NE(item(grid, 5), nullptr);
    EXPECT_EQ(item(grid, 5)->reuseIdentifier(), "+Cell");
    EXPECT_EQ(item(grid, 6)->reuseIdentifier(), "-Cell");
    EXPECT_EQ(tile(grid, 1)->nameLab()->text(), "成员238601");
    EXPECT_EQ(tile(grid, 1)->userId, "238601");
    EXPECT_EQ(removeButtons(grid), std::vector<bool>(5, false));
    EXPECT_EQ(grid->navigationItem().rightBarButtonItem(), nullptr);

    // "-" turns removal mode on: the extra tiles go, every tile but the creator's can be removed.
    ASSERT_TRUE(driver.selectItem(grid->collectionView(), 0, 6));
    EXPECT_TRUE(grid->isDeleteStatus());
    EXPECT_EQ(grid->collectionView()->numberOfItemsInSection(0), 5);
    EXPECT_EQ(removeButtons(grid), (std::vector<bool>{false, true, true, true, true}));
    auto done = grid->navigationItem().rightBarButtonItem();
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->systemItem, ui::BarButtonSystemItem::Done);
    // The platform's Done, in the app's language.
    EXPECT_TRUE(driver.hasText("完成"));

    // Done turns it off again.
    done->press();
    driver.settle();
    EXPECT_FALSE(grid->isDeleteStatus());
    EXPECT_EQ(grid->collectionView()->numberOfItemsInSection(0), 7);
    EXPECT_EQ(removeButtons(grid), std::vector<bool>(5, false));
    EXPECT_EQ(grid->navigationItem().rightBarButtonItem(), nullptr);
}

TEST_F(GroupMembersTest, OthersSeeTheMembersOnly) {
    listFiveMembers();
    // Only "100" opens the owner's view in these tests. A different number, an empty string and no
    // value at all are separate inputs that must each end in the plain list of five.
    const struct {
        const char* name;
        std::optional<std::string> purview;
    } cases[] = {{"member", "0"}, {"other number", "5"}, {"empty", ""}, {"none", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto grid = openGrid(c.purview);
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->collectionView()->numberOfItemsInSection(0), 5);
        EXPECT_EQ(removeButtons(grid), std::vector<bool>(5, false));
        // The last tile is a member's: it opens the details page.
        ASSERT_TRUE(driver.selectItem(grid->collectionView(), 0, 4));
        EXPECT_NE(top<PersonalDetailsPageViewController>(), nullptr);
        EXPECT_FALSE(grid->isDeleteStatus());
        // Takes the member's page and this grid off the stack, so the next case pushes its grid on
        // the root page again.
        driver.navigationController()->popToRootViewControllerAnimated(false);
        driver.settle();
    }
}

TEST_F(GroupMembersTest, AMemberTileOpensTheDetailsPageForAGroupReportAlsoInRemovalMode) {
    listFiveMembers();
    auto grid = openGrid("100");
    ASSERT_NE(grid, nullptr);
    // Index 6 is the "-" tile behind five members and "+". The next selection, index 2, is then
    // the third row, "238602".
    ASSERT_TRUE(driver.selectItem(grid->collectionView(), 0, 6));
    ASSERT_TRUE(grid->isDeleteStatus());
    ASSERT_TRUE(driver.selectItem(grid->collectionView(), 0, 2));
    auto page = top<PersonalDetailsPageViewController>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->clientUserId, std::optional<std::string>("238602"));
    EXPECT_EQ(page->model().userId, std::optional<std::string>("238602"));
    EXPECT_EQ(page->model().reportFrom, std::optional<std::string>("1"));
    EXPECT_EQ(page->model().groupOrRoomId, std::optional<std::string>(kOwnGroup));
    // Compared with an optional holding an empty string: the field has to be set, and an unset one
    // would fail.
    EXPECT_EQ(page->model().reportInfo, std::optional<std::string>(""));
    // Selecting a tile in removal mode still opens the member's page. Only the tile's remove
    // button leads to a kick.
    EXPECT_EQ(requestCount("KickChatGroupItem"), 0u);
}

TEST_F(GroupMembersTest, TheAddTileOpensThePickerForThisGroupAndItsAdditionReloadsTheGrid) {
    auto grid = openGrid("100");
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->members().size(), 2u);
    // The demo group has two members at 0 and 1, so "+" is at 2.
    ASSERT_TRUE(driver.selectItem(grid->collectionView(), 0, 2));
    auto picker = top<FriendListForJoinGroupTableViewController>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->groupId, kOwnGroup);
    // The picker holds the grid weakly, so the pointer is locked for the comparison.
    EXPECT_EQ(picker->superViewController.lock(), grid);
    ASSERT_TRUE(allAnswersLanded());

    // Without a change the grid's return asks nothing.
    back();
    // The one request is the load from openGrid. The picker left needRefresh unset, so coming back
    // added none.
    EXPECT_EQ(requestCount("GetChatGroupItems"), 1u);
    EXPECT_FALSE(details->needRefresh);

    // The picker added a member: on its return the grid reloads and tells the details page.
    grid->needRefresh = true;
    // Any page pushed and popped makes the grid appear again, which is the moment it looks at
    // needRefresh.
    push(std::make_shared<ui::ViewController>());
    back();
    EXPECT_EQ(requestCount("GetChatGroupItems"), 2u);
    EXPECT_TRUE(details->needRefresh);
    // The flag is used up by the reload. If it stayed set, each later return would load the list
    // again.
    EXPECT_FALSE(grid->needRefresh);
}

TEST_F(GroupMembersTest, ARemovalIsConfirmedFirstThenEmptiesAndReloadsTheGridInRemovalMode) {
    auto grid = openGrid("100");
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->members().size(), 2u);
    ASSERT_EQ(grid->title(), "群成员列表(2)");
    // Two members and "+" come first, so "-" is at 3. The creator's tile keeps its button hidden
    // and tile 1 shows one.
    ASSERT_TRUE(driver.selectItem(grid->collectionView(), 0, 3));
    ASSERT_EQ(removeButtons(grid), (std::vector<bool>{false, true}));

    // "取消" sends nothing.
    ASSERT_TRUE(confirmRemoval(grid, 1, "取消"));
    // Waiting before the count gives a kick sent by mistake the time to show up in it.
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(requestCount("KickChatGroupItem"), 0u);
    EXPECT_EQ(grid->members().size(), 2u);

    // Refused or lost: the members stay as they were.
    const struct {
        const char* name;
        bool refused;
        std::string notice;
    } failures[] = {{"refused", true, "只有群主可以踢出群成员"},
                    {"failed", false, KQProgressHUD::kNotNetWorkText}};
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        if (f.refused)
            refuse("VexaroContacts", "KickChatGroupItem", f.notice);
        else
            failToAnswer("VexaroContacts", "KickChatGroupItem");
        ASSERT_TRUE(confirmRemoval(grid, 1, "确定"));
        EXPECT_TRUE(waitForHud(f.notice));
        ASSERT_TRUE(allAnswersLanded());
        EXPECT_EQ(grid->members().size(), 2u);
        EXPECT_FALSE(details->needRefresh);
        // Puts the demo answers back, so the next attempt does not meet this case's handler and
        // the last one is really carried out.
        answerAsDemo();
    }

    // Accepted: the grid empties at once and asks again (here the new list does not come), stays
    // in removal mode, and the details page will reload. The reload's refusal waits until the
    // success text was seen: its answer takes every HUD down.
    const size_t loads = requestCount("GetChatGroupItems");
    struct Gate {
        std::promise<void> promise;
        // Declared after promise because its initializer calls get_future() on it. A shared future
        // can be copied into the backend's handler and waited on by more than one request.
        std::shared_future<void> opened = promise.get_future().share();
        bool open = false;
        void release() {
            // A second set_value() on the same promise throws, and release() runs twice: once in
            // the test and once from the destructor.
            if (!open) promise.set_value();
            open = true;
        }
        // An ASSERT that fails before the release leaves the test early. Opening the gate here
        // keeps the handler from waiting forever.
        ~Gate() { release(); }
    } reloadGate;
    backend->handle("VexaroContacts", "GetChatGroupItems", [opened = reloadGate.opened](const sandbox::BackendRequest&) {
        opened.wait();
        return sandbox::envelope("0", "请稍后再试");
    });
    ASSERT_TRUE(confirmRemoval(grid, 1, "确定"));
    EXPECT_TRUE(waitForHud("操作成功!"));
    // The reload has reached the backend but is still held by the gate, so it cannot have taken
    // down the success text checked just before.
    ASSERT_TRUE(waitForRequest("GetChatGroupItems", loads + 1));
    reloadGate.release();
    ASSERT_TRUE(allAnswersLanded());
    // The refused and the lost attempt used the same action, so the accepted kick is the last one.
    const auto kick = sent("KickChatGroupItem").back();
    EXPECT_EQ(headerNames(kick), (std::vector<std::string>{"userId", "userPwd", "groupId", "kickUserId"}));
    EXPECT_EQ(kick.valueOr("groupId"), kOwnGroup);
    EXPECT_EQ(kick.valueOr("kickUserId"), kOtherMember);
    EXPECT_TRUE(grid->members().empty());
    // Zero items even though purview is "100", because removal mode leaves out the two extra
    // tiles.
    EXPECT_EQ(grid->collectionView()->numberOfItemsInSection(0), 0);
    EXPECT_TRUE(grid->isDeleteStatus());
    EXPECT_TRUE(details->needRefresh);

    // The next load shows the member gone.
    answerAsDemo();
    grid->loadGroupMembers();
    ASSERT_TRUE(allAnswersLanded());
    ASSERT_EQ(grid->members().size(), 1u);
    EXPECT_EQ(grid->title(), "群成员列表(1)");
    // The grid is still in removal mode, so the one remaining member is the only item, where
    // normal mode would show three.
    EXPECT_EQ(grid->collectionView()->numberOfItemsInSection(0), 1);
}

TEST_F(GroupMembersTest, ARefusedOrLostLoadKeepsTheMembersAndTheTitle) {
    listFiveMembers();
    auto grid = openGrid("100");
    ASSERT_NE(grid, nullptr);
    const struct {
        const char* name;
        bool refused;
        std::string notice;
    } cases[] = {{"refused", true, "服务器繁忙"}, {"failed", false, KQProgressHUD::kNotNetWorkText}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.refused)
            refuse("VexaroContacts", "GetChatGroupItems", c.notice);
        else
            failToAnswer("VexaroContacts", "GetChatGroupItems");
        grid->loadGroupMembers();
        EXPECT_TRUE(waitForHud(c.notice));
        ASSERT_TRUE(allAnswersLanded());
        EXPECT_EQ(grid->members().size(), 5u);
        EXPECT_EQ(grid->title(), "群成员列表(5)");
        // Five kept members and the two extra tiles: a load that fails takes neither away from the
        // owner.
        EXPECT_EQ(grid->collectionView()->numberOfItemsInSection(0), 7);
    }
}

// A tile bound to another member while its confirmation is up removes the member it showed
// when its button was pressed.
TEST_F(GroupMembersTest, AConfirmationRemovesTheMemberTheTileShowedWhenPressed) {
    // Records the ids handed to the delegate, so the test needs neither a grid nor a backend to
    // see which member would be removed.
    struct Grid : GroupMemberCollectionViewCellDelegate {
        void deleteGroupMember(const std::string& userId) override { removed.push_back(userId); }
        std::vector<std::string> removed;
    };
    auto grid = std::make_shared<Grid>();
    auto cell = GroupMemberCollectionViewCell::make();
    cell->delegate = grid;
    cell->show("238601", "甲", "");
    cell->delBtnClick();
    ASSERT_TRUE(waitForAlert(GroupMemberCollectionViewCell::kDeleteQuestion));
    // Rebinds the tile while the alert is up, as a reused cell would be. The id has to be the one
    // held from the press, not the tile's current userId.
    cell->show("238602", "乙", "");
    ASSERT_TRUE(driver.pressAlertButton("确定"));
    driver.settle();
    EXPECT_EQ(grid->removed, std::vector<std::string>{"238601"});
}

}  // namespace
}  // namespace kqx::testing
