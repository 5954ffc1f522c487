// A chat room's member grid against the demo backend on loopback: its members, the owner's
// dismissal and everybody else's report, and a member's details.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Messaging/ChatroomMemberCollectionViewController.h"
#include "Classes/Messaging/GroupMemberCollectionViewCell.h"
#include "Classes/Messaging/MessagingScenes.h"
#include "Classes/Messaging/PersonalDetailsPageViewController.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "tests/support/AccountScreensFixture.h"

namespace kqx::testing {
namespace {

// Opens a room's member grid on top of two plain screens and checks its right-hand button, its
// tiles and the requests it sends. The purview handed to the grid decides whether that button
// dismisses the room or reports it, so each test picks its path through openGrid. Tests then press
// the button or tap a tile, wait for the notice or the alert, and let the answers land before
// looking at the navigation stack. Backend answers changed by refuse or failToAnswer are put back
// with answerAsDemo before a step that should succeed.
class ChatroomMembersTest : public AccountScreensTest {
  protected:
    // Leaves the stack as root and blank screen, with the grid to come on top. Without the screen
    // between, going back one step and going to the root would end in the same place.
    void SetUp() override {
        AccountScreensTest::SetUp();
        registerMessagingScenes();
        signInAsSeeker();
        root = show(std::make_shared<ui::ViewController>());
        // A screen between the root and the grid, as the conversation is.
        push(std::make_shared<ui::ViewController>());
    }

    // The room's id, name and purview are set before the push, because showing the grid sends the
    // member request and builds the button from them. A purview of nullopt stands for a room whose
    // purview is not known.
    std::shared_ptr<ChatroomMemberCollectionViewController> openGrid(const std::string& roomId,
                                                                     std::optional<std::string> purview) {
        auto grid =
            chatSceneAs<ChatroomMemberCollectionViewController>("ChatroomMemberCollectionViewController");
        EXPECT_NE(grid, nullptr);
        grid->ChatroomID = roomId;
        grid->ChatroomName = "房间";
        grid->purview = std::move(purview);
        push(grid);
        EXPECT_TRUE(allAnswersLanded());
        return grid;
    }

    std::shared_ptr<ui::ViewController> topScreen() {
        return driver.navigationController()->topViewController();
    }

    // Kept so that the dismissal test can compare the top screen with it.
    std::shared_ptr<ui::ViewController> root;
};

// Only the exact text "100" gives the dismiss button. Any other number, an empty text and no
// purview at all give the report button, so a missing value never offers dismissal.
TEST_F(ChatroomMembersTest, OnlyPurviewHundredDismissesEverybodyElseReports) {
    const struct {
        const char* name;
        std::optional<std::string> purview;
        const char* button;
    } cases[] = {{"owner", "100", "解散"},
                 {"member", "0", "举报"},
                 {"other number", "5", "举报"},
                 {"empty", "", "举报"},
                 {"none", std::nullopt, "举报"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto grid = openGrid("chatroom-gold", c.purview);
        auto item = grid->navigationItem().rightBarButtonItem();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->title, c.button);
        EXPECT_EQ(grid->title(), "聊天室成员列表");
        // Takes the grid off again, so each case starts from the same two screens.
        driver.navigationController()->popViewControllerAnimated(false);
        driver.settle();
    }
}

TEST_F(ChatroomMembersTest, TheGridShowsTheMembersAndOpensTheirDetailsForARoomReport) {
    auto grid = openGrid("chatroom-gold", "0");
    // The request the grid sent by itself on being opened.
    auto sent = backend->lastRequest("GetMyChatRoomItems");
    ASSERT_TRUE(sent);
    EXPECT_EQ(headerNames(*sent), (std::vector<std::string>{"userId", "userPwd", "roomId", "operateType",
                                                            "createDateTime", "pageIndex", "pageSize"}));
    EXPECT_EQ(sent->value("roomId"), "chatroom-gold");
    ASSERT_EQ(grid->collectionView()->numberOfItemsInSection(0), 5);
    // The group grid's member tile, without its remove button.
    driver.settle();
    // The tiles are read after the driver has settled, when the grid has laid them out.
    for (int index = 0; index < 5; ++index) {
        auto tile = std::dynamic_pointer_cast<GroupMemberCollectionViewCell>(
            grid->collectionView()->cellForItemAtIndexPath({0, index}));
        ASSERT_NE(tile, nullptr);
        EXPECT_TRUE(tile->delBtn()->isHidden());
        EXPECT_FALSE(tile->nameLab()->text().empty());
    }

    // A refused reload keeps them.
    refuse("VexaroContacts", "GetMyChatRoomItems", "服务器繁忙");
    grid->loadGroupMembers();
    // Unlike the category list, the grid shows the backend's refusal as a notice.
    EXPECT_TRUE(waitForHud("服务器繁忙"));
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(grid->members().size(), 5u);
    answerAsDemo();

    // Item 1 is the member whose id is expected below.
    ASSERT_TRUE(driver.selectItem(grid->collectionView(), 0, 1));
    auto details = std::dynamic_pointer_cast<PersonalDetailsPageViewController>(topScreen());
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->clientUserId, std::optional<std::string>("238514"));
    EXPECT_FALSE(details->isHiddenToolBar);
    // The id travels twice, as the screen's clientUserId and inside its model, and both must name
    // the tapped member.
    EXPECT_EQ(details->model().userId, std::optional<std::string>("238514"));
    EXPECT_EQ(details->model().reportFrom, std::optional<std::string>("2"));
    // The room's id goes along with the member, so a report made from the details can name the
    // room.
    EXPECT_EQ(details->model().groupOrRoomId, std::optional<std::string>("chatroom-gold"));
    // Set but empty: an unset reportInfo would not equal this and would fail.
    EXPECT_EQ(details->model().reportInfo, std::optional<std::string>(""));
}

// The thanks for a report may show only after the backend accepts it. The accepted case comes
// last, so its text cannot still be on screen while the other two check that it is absent.
TEST_F(ChatroomMembersTest, AReportIsReceivedOnlyWhenAccepted) {
    auto grid = openGrid("chatroom-gold", "0");
    const struct {
        const char* name;
        int answer;  // 0 accepted, 1 refused, 2 failed
        std::string notice;
    } cases[] = {{"refused", 1, "举报过于频繁"},
                 {"failed", 2, KQProgressHUD::kNotNetWorkText},
                 {"accepted", 0, ChatroomMemberCollectionViewController::kReportedText}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the answer the previous case set; without it the accepted case would still fail
        // to get through.
        answerAsDemo();
        if (c.answer == 1) refuse("VexaroContacts", "VexaroChatReport", c.notice);
        if (c.answer == 2) failToAnswer("VexaroContacts", "VexaroChatReport");
        // The grid was opened with purview "0", so this button is the report.
        grid->navigationItem().rightBarButtonItem()->press();
        EXPECT_TRUE(waitForHud(c.notice));
        ASSERT_TRUE(allAnswersLanded());
        if (c.answer != 0) EXPECT_FALSE(hudShows(ChatroomMemberCollectionViewController::kReportedText));
    }
    auto sent = backend->lastRequest("VexaroChatReport");
    ASSERT_TRUE(sent);
    EXPECT_EQ(headerNames(*sent), (std::vector<std::string>{"userId", "userPwd", "beReportedUserId",
                                                            "reportFrom", "groupOrRoomId", "reportInfo"}));
    // The report is about the room and not one member: the user id is -1 and the room's id goes in
    // groupOrRoomId.
    EXPECT_EQ(sent->value("beReportedUserId"), "-1");
    EXPECT_EQ(sent->value("groupOrRoomId"), "chatroom-gold");
    EXPECT_EQ(sent->value("reportInfo"), "举报此聊天室");
}

// Three rounds on one grid: cancelled, refused, accepted. Only the last may leave the grid, so the
// order matters: after it the grid is no longer on the stack.
TEST_F(ChatroomMembersTest, TheOwnerDismissesAfterConfirmingAndGoesToTheRoot) {
    // The seeker owns "chatroom-900010".
    auto grid = openGrid("chatroom-900010", "100");
    grid->navigationItem().rightBarButtonItem()->press();
    ASSERT_TRUE(waitForAlert(ChatroomMemberCollectionViewController::kDismissQuestion));
    ASSERT_TRUE(driver.pressAlertButton("取消"));
    driver.settle();
    // Cancelling must send nothing at all, not merely leave the screen in place.
    EXPECT_EQ(requestCount("DestroyVexaroRoom"), 0u);
    EXPECT_EQ(topScreen(), grid);

    // Refused (not the owner after all): the grid stays.
    refuse("VexaroContacts", "DestroyVexaroRoom", "只有聊天室的创建者才能解散聊天室");
    // The alert closed with the cancel, so the question has to be raised again by a new press.
    grid->navigationItem().rightBarButtonItem()->press();
    ASSERT_TRUE(waitForAlert(ChatroomMemberCollectionViewController::kDismissQuestion));
    ASSERT_TRUE(driver.pressAlertButton("确定"));
    EXPECT_TRUE(waitForHud("只有聊天室的创建者才能解散聊天室"));
    ASSERT_TRUE(allAnswersLanded());
    // A refusal shows its notice but does not navigate, and the owner can try again from the same
    // grid.
    EXPECT_EQ(topScreen(), grid);

    answerAsDemo();
    grid->navigationItem().rightBarButtonItem()->press();
    ASSERT_TRUE(waitForAlert(ChatroomMemberCollectionViewController::kDismissQuestion));
    ASSERT_TRUE(driver.pressAlertButton("确定"));
    EXPECT_TRUE(waitForHud("操作成功!"));
    ASSERT_TRUE(allAnswersLanded());
    // The blank screen under the grid is skipped as well, so this is a return to the root and not
    // a single step back.
    EXPECT_EQ(topScreen(), root);
    auto sent = backend->lastRequest("DestroyVexaroRoom");
    ASSERT_TRUE(sent);
    EXPECT_EQ(headerNames(*sent), (std::vector<std::string>{"userId", "userPwd", "roomId", "roomName"}));
    // The name set by openGrid: the request takes it from the screen's ChatroomName.
    EXPECT_EQ(sent->value("roomName"), "房间");
}

}  // namespace
}  // namespace kqx::testing
