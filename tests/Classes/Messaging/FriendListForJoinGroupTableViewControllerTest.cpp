// The owner's picker of friends to add to a group against the demo backend on loopback: the
// friends who may join, the checks kept in choice order across reused rows and reloads, and
// the addition's answers.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Classes/Messaging/ChatDataSource.h"
#include "Classes/Messaging/FriendListForJoinGroupTableViewController.h"
#include "Classes/Messaging/GroupMemberCollectionViewController.h"
#include "Classes/Messaging/MessagingScenes.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "tests/Classes/Messaging/MessagingScreensFixture.h"

namespace kqx::testing {
namespace {

class GroupInvitingTest : public MessagingScreensTest {
  protected:
    void SetUp() override {
        MessagingScreensTest::SetUp();
        signInAsSeeker();
    }

    // The picker for the seeker's own group, opened from its member grid.
    std::shared_ptr<FriendListForJoinGroupTableViewController> openPicker() {
        auto grid = std::make_shared<GroupMemberCollectionViewController>();
        grid->ID = "800002";
        grid->purview = "100";
        grid_ = show(grid);
        auto picker = std::dynamic_pointer_cast<FriendListForJoinGroupTableViewController>(
            ui::Storyboard::storyboardWithName(kChatStoryboardName)
                ->instantiateViewControllerWithIdentifier("FriendListForJoinGroupTableViewController"));
        EXPECT_NE(picker, nullptr);
        if (!picker) return nullptr;
        picker->groupId = "800002";
        picker->superViewController = grid_;
        push(picker);
        EXPECT_TRUE(waitForRequest("GetMyFriendForJoinGroup"));
        EXPECT_TRUE(allAnswersLanded());
        return picker;
    }

    // Three friends who may join, the last answer's count 3.
    void listThreeFriends() {
        backend->handle("VexaroContacts", "GetMyFriendForJoinGroup", [](const sandbox::BackendRequest&) {
            nlohmann::json rows = nlohmann::json::array();
            for (const char* id : {"238601", "238602", "561207"})
                rows.push_back(
                    {{"FriendId", id}, {"FriendName", std::string("好友") + id}, {"Signature", "签名"}});
            auto answer = sandbox::envelope("1", "", rows);
            answer["count"] = "3";
            return answer;
        });
    }

    std::shared_ptr<FriendListForJoinGroupTableViewCell> row(
        const std::shared_ptr<FriendListForJoinGroupTableViewController>& picker, int index) {
        return std::dynamic_pointer_cast<FriendListForJoinGroupTableViewCell>(
            picker->tableView()->cellForRowAtIndexPath({0, index}));
    }

    std::shared_ptr<GroupMemberCollectionViewController> grid_;
};

TEST_F(GroupInvitingTest, ChecksKeepTheirOrderAndRowsAndARefusedAdditionKeepsThem) {
    listThreeFriends();
    auto picker = openPicker();
    ASSERT_NE(picker, nullptr);
    const auto load = sent("GetMyFriendForJoinGroup");
    ASSERT_EQ(load.size(), 1u);
    EXPECT_EQ(headerNames(load.front()),
              (std::vector<std::string>{"userId", "userPwd", "groupId", "operateType", "createDateTime",
                                        "pageIndex", "pageSize"}));
    EXPECT_EQ(load.front().valueOr("groupId"), "800002");
    EXPECT_EQ(picker->rightBtn()->currentTitle().value_or(""), "确定(0/3)");
    EXPECT_EQ(ChatDataSource::shareInstance().cachedUser("238602").value_or(UserModel{}).FriendName,
              "好友238602");

    // A, B and C chosen, then B cleared.
    for (int index : {0, 1, 2, 1}) ASSERT_TRUE(driver.tap(row(picker, index)->selectBtn()));
    EXPECT_EQ(picker->selectedFriendIDs(), (std::vector<std::string>{"238601", "561207"}));
    EXPECT_EQ(picker->rightBtn()->currentTitle().value_or(""), "确定(2/3)");
    // Rows bound again (as when reused) show their own friend's check.
    picker->tableView()->reloadData();
    driver.settle();
    const bool checks[] = {true, false, true};
    for (int index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        auto cell = row(picker, index);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->selectBtn()->isSelected(), checks[index]);
        EXPECT_EQ(cell->nameLab()->text(), "好友" + cell->ID);
    }

    // The demo group holds A already: the refusal's message shows and the picker stays chosen.
    ASSERT_TRUE(driver.tap(picker->rightBtn()));
    ASSERT_TRUE(waitForHud("该好友已在群中"));
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(sent("LordAddGroupItems").back().valueOr("beAddedUserId"), "238601,561207");
    EXPECT_EQ(top<ui::ViewController>(), picker);
    EXPECT_FALSE(grid_->needRefresh);

    // A refused load empties the list; the title and the choices stay.
    refuse("VexaroContacts", "GetMyFriendForJoinGroup", "请稍后再试");
    picker->reloadFriendData();
    ASSERT_TRUE(waitForRequest("GetMyFriendForJoinGroup", 2));
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(picker->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_EQ(picker->rightBtn()->currentTitle().value_or(""), "确定(2/3)");
    EXPECT_EQ(picker->selectedFriendIDs().size(), 2u);
}

TEST_F(GroupInvitingTest, NothingChosenAlertsAnAdditionMarksTheGridAndClosesHalfASecondLater) {
    auto picker = openPicker();
    ASSERT_NE(picker, nullptr);
    // The demo seeker's friends outside the group.
    ASSERT_EQ(picker->friends().size(), 2u);
    EXPECT_EQ(picker->rightBtn()->currentTitle().value_or(""), "确定(0/2)");

    ASSERT_TRUE(driver.tap(picker->rightBtn()));
    ASSERT_TRUE(waitForAlert("请先选择好友"));
    EXPECT_TRUE(driver.hasText("我知道了"));
    EXPECT_TRUE(sent("LordAddGroupItems").empty());
    ASSERT_TRUE(driver.pressAlertButton("我知道了"));
    driver.settle();

    for (int index : {1, 0}) ASSERT_TRUE(driver.tap(row(picker, index)->selectBtn()));
    ASSERT_TRUE(driver.tap(picker->rightBtn()));
    ASSERT_TRUE(waitForHud("操作成功"));
    EXPECT_EQ(sent("LordAddGroupItems").back().valueOr("beAddedUserId"), "561207,238602");
    EXPECT_TRUE(grid_->needRefresh);
    EXPECT_EQ(top<ui::ViewController>(), picker);
    driver.settle(0.6);
    EXPECT_EQ(top<ui::ViewController>(), grid_);
}

// The grid used to be marked only while the picker lived: friends added after the user went
// back never showed among the members.
TEST_F(GroupInvitingTest, AnAdditionTakenAfterThePickerWentStillMarksTheGrid) {
    auto picker = openPicker();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(driver.tap(row(picker, 0)->selectBtn()));
    backend->holdAnswers([](const sandbox::BackendRequest& r) { return r.action == "LordAddGroupItems"; });
    ASSERT_TRUE(driver.tap(picker->rightBtn()));
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
    std::weak_ptr<FriendListForJoinGroupTableViewController> opened = picker;
    picker.reset();
    ASSERT_TRUE(driver.tapBack());
    driver.settle();
    ASSERT_TRUE(waitFor([&] { return opened.expired(); })) << "the picker is gone";
    EXPECT_FALSE(grid_->needRefresh);

    backend->releaseHeld();
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_TRUE(hudShows("操作成功"));
    EXPECT_TRUE(grid_->needRefresh);
    driver.settle(FriendListForJoinGroupTableViewController::kPopDelay + 0.1);
    EXPECT_EQ(top<ui::ViewController>(), grid_) << "nothing more is popped";
}

}  // namespace
}  // namespace kqx::testing
