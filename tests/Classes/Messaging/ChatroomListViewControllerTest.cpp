// The chat-room categories, a category's rooms in batches and the category chooser against the
// demo backend on loopback: the popular marks, the batches and their wrapping, a batch that is
// refused or does not come, a room's conversation, and the chooser's rows.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Messaging/ChatroomConversationViewController.h"
#include "Classes/Messaging/ChatroomListTableViewCell.h"
#include "Classes/Messaging/ChatroomListViewController.h"
#include "Classes/Messaging/ChatroomTypeListViewController.h"
#include "Classes/Messaging/MessagingScenes.h"
#include "Classes/Messaging/TypeTableViewController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "tests/support/AccountScreensFixture.h"

namespace kqx::testing {
namespace {

// Opens the chat-room screens through the driver and checks both what they show and what the
// backend recorded being asked. The fixture registers the scenes and signs the seeker in. A test
// then shows a screen, waits until its answers have landed, and only after that reads rows, labels
// and requests. refuse and failToAnswer change how the backend answers one action, and
// answerAsDemo brings the demo answers back, so their order around each tap decides what a step
// tests. The category names match demo data whose room counts and Popular values differ on
// purpose.
constexpr const char* kGold = "黄金首饰";    // 25 rooms, popular
constexpr const char* kDiamond = "钻石";     // 20 rooms, Popular 0
constexpr const char* kJade = "玉石翡翠";    // 7 rooms, no Popular
constexpr const char* kDesign = "珠宝设计";  // no rooms, popular

// Takes the chosen class name.
struct ChosenType : TypeTableViewDelegate {
    // Keeps the names in the order they were handed back, so a test can tell a second choice from
    // none at all.
    std::vector<std::string> names;
    void returnTypeName(const std::string& name) override { names.push_back(name); }
};

class ChatroomsTest : public AccountScreensTest {
  protected:
    // The scenes have to be registered before a test asks chatSceneAs for a screen by its name.
    void SetUp() override {
        AccountScreensTest::SetUp();
        registerMessagingScenes();
        signInAsSeeker();
    }

    // Gives null when the top screen is of another type, so a non-null check on the result also
    // proves that the right screen was opened.
    template <class Screen>
    std::shared_ptr<Screen> top() {
        return std::dynamic_pointer_cast<Screen>(driver.navigationController()->topViewController());
    }

    // Opens a category and returns once its first batch has landed. The category is set before the
    // screen is shown, because the request sent on showing carries it.
    std::shared_ptr<ChatroomListViewController> showRooms(const std::string& category) {
        auto rooms = chatSceneAs<ChatroomListViewController>("ChatroomListViewController");
        EXPECT_NE(rooms, nullptr);
        rooms->typeName = category;
        rooms->typeImgPath = "";
        show(rooms);
        EXPECT_TRUE(allAnswersLanded());
        return rooms;
    }

    // Taps the next-batch row and waits for its answer.
    void nextBatch(const std::shared_ptr<ChatroomListViewController>& rooms) {
        // Section 0 holds the rooms; section 1 holds just the next-batch row.
        ASSERT_TRUE(driver.selectRow(rooms->tableView(), 1, 0));
        ASSERT_TRUE(allAnswersLanded());
    }

    // The pageIndex of each room request since the last clearRequests, in the order sent. A
    // repeated page appears twice, which is how a retry or a wrap becomes visible.
    std::vector<std::string> batchesAsked() {
        std::vector<std::string> pages;
        for (const auto& request : backend->requests())
            if (request.action == "GetMyChatRoom") pages.push_back(request.value("pageIndex"));
        return pages;
    }
};

TEST_F(ChatroomsTest, CategoriesShowTheirPicturesAndPopularMarksAndOpenTheirRooms) {
    auto page = show(chatSceneAs<ChatroomTypeListViewController>("ChatroomTypeListViewController"));
    // Waiting for the request first makes sure there is an answer to wait for on the next line.
    ASSERT_TRUE(waitForRequest("GetIndustryClass"));
    ASSERT_TRUE(allAnswersLanded());
    auto sent = backend->lastRequest("GetIndustryClass");
    ASSERT_TRUE(sent);
    // Compared as an ordered list, so a header that moves fails the test just as a missing one
    // does.
    EXPECT_EQ(headerNames(*sent), (std::vector<std::string>{"userId", "userPwd", "operateType",
                                                            "createDateTime", "pageIndex", "pageSize"}));
    // The categories come in a single request with this large page size, unlike the rooms, which
    // come ten at a time.
    EXPECT_EQ(sent->value("pageSize"), "10000");
    EXPECT_TRUE(driver.hudTexts().empty());

    auto table = page->tableView();
    ASSERT_EQ(table->numberOfRowsInSection(0), 4);
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).size.height, 60);
    // A Popular of 0 and a missing Popular must both leave the mark hidden; the diamond and jade
    // rows cover one case each.
    const struct {
        int row;
        const char* name;
        bool popular;
    } rows[] = {{0, kGold, true}, {1, kDiamond, false}, {2, kJade, false}, {3, kDesign, true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        auto cell =
            std::dynamic_pointer_cast<ChatroomListTableViewCell>(table->cellForRowAtIndexPath({0, r.row}));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->nameLab()->text(), r.name);
        EXPECT_EQ(cell->infoLab()->text(), "");
        EXPECT_EQ(cell->smallImageView()->isHidden(), !r.popular);
        // A corner radius of half the width turns a square picture into a circle.
        EXPECT_EQ(cell->imgView()->layer().cornerRadius, cell->imgView()->frame().size.width / 2);
        // The picture may arrive after the row is built, so it is waited for rather than read at
        // once.
        EXPECT_TRUE(waitFor([&] { return cell->imgView()->image() != nullptr; }));
    }

    // A refused reload keeps the categories.
    refuse("VexaroContacts", "GetIndustryClass", "服务器繁忙");
    page->reloadFriendData();
    // The count is 2 because the request from opening the page is still on record.
    ASSERT_TRUE(waitForRequest("GetIndustryClass", 2));
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(page->chatroomTypes().size(), 4u);
    // A refused category load stays silent, whereas a refused room batch shows a notice.
    EXPECT_TRUE(driver.hudTexts().empty());

    ASSERT_TRUE(driver.selectRow(table, 0, 2));
    auto rooms = top<ChatroomListViewController>();
    ASSERT_NE(rooms, nullptr);
    EXPECT_EQ(rooms->typeName, kJade);
    // Row 2 of the table is entry 2 of chatroomTypes, so the picture path must come from that same
    // entry.
    EXPECT_EQ(rooms->typeImgPath, KQBackendRequest::text(page->chatroomTypes()[2], "ClassPath"));
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(rooms->typeNameLab()->text(), kJade);
    EXPECT_EQ(rooms->chatrooms().size(), 7u);
}

// After batch p the next one is p + 1, unless p * 10 is greater than the room count, when it is 1
// again. With 25 rooms, 10 and 20 do not exceed the count but 30 does, so batch 3 is followed by
// 1. With exactly 20 rooms, 20 is not greater than 20, so an empty batch 3 is asked for before the
// wrap. With 7 rooms, 10 already exceeds the count and batch 1 repeats.
TEST_F(ChatroomsTest, BatchesWrapOnlyWhenTheBatchTimesTenExceedsTheCount) {
    const struct {
        const char* category;
        int taps;
        std::vector<std::string> pages;
        // The list's size after opening and after each tap. A batch replaces the one before it, so
        // 25 rooms give 10, 10, 5 and never 20.
        std::vector<std::size_t> rows;
    } cases[] = {
        {kGold, 3, {"1", "2", "3", "1"}, {10, 10, 5, 10}},
        {kDiamond, 3, {"1", "2", "3", "1"}, {10, 10, 0, 10}},
        {kJade, 1, {"1", "1"}, {7, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.category);
        // Drops the previous category's requests, which batchesAsked would otherwise count in.
        backend->clearRequests();
        auto rooms = showRooms(c.category);
        // The braces make a list with one element, the first batch's size.
        std::vector<std::size_t> shown{rooms->chatrooms().size()};
        for (int i = 0; i < c.taps; ++i) {
            nextBatch(rooms);
            shown.push_back(rooms->chatrooms().size());
        }
        EXPECT_EQ(batchesAsked(), c.pages);
        EXPECT_EQ(shown, c.rows);
        auto sent = backend->lastRequest("GetMyChatRoom");
        ASSERT_TRUE(sent);
        EXPECT_EQ(headerNames(*sent),
                  (std::vector<std::string>{"userId", "userPwd", "category", "operateType", "createDateTime",
                                            "pageIndex", "pageSize"}));
        EXPECT_EQ(sent->value("category"), c.category);
        EXPECT_EQ(sent->value("pageSize"), "10");
        // The next-batch row stays even when one batch holds all the rooms.
        EXPECT_EQ(rooms->tableView()->numberOfRowsInSection(1), 1);
        EXPECT_EQ(rooms->tableView()->rectForRowAtIndexPath({1, 0}).size.height, 30);
    }
}

// The next-batch row is the list's last: reaching it scrolls the list, and a new batch used to
// show from that offset, its first room half hidden under the category's head.
TEST_F(ChatroomsTest, ANewBatchShowsFromItsFirstRoom) {
    auto rooms = showRooms(kGold);
    auto table = rooms->tableView();
    ASSERT_EQ(rooms->chatrooms().size(), 10u);
    ASSERT_TRUE(driver.selectRow(table, 1, 0));
    ASSERT_TRUE(allAnswersLanded());
    // Makes sure the second batch is the one showing; the first would pass the offset checks
    // without proving anything.
    ASSERT_EQ(rooms->pageIndex(), 2);
    driver.settle();
    // A table at rest at its top has an offset of minus its top inset, which is zero only when
    // there is no inset.
    EXPECT_DOUBLE_EQ(table->contentOffset().y, -table->contentInset().top);
    EXPECT_GE(table->rectForRowAtIndexPath({0, 0}).minY(), table->contentOffset().y);
}

// The page index moves on only with a batch that is accepted. After a refusal or a failure the
// list, the count and the index stay as they were, so the next tap asks for the same batch.
TEST_F(ChatroomsTest, ABatchRefusedOrNotComingIsAskedForAgain) {
    const struct {
        const char* name;
        bool refused;
        std::string notice;
    } cases[] = {{"refused", true, "聊天室暂不可用"}, {"failed", false, KQProgressHUD::kNotNetWorkText}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first batch has to load normally; only the second is made to go wrong.
        answerAsDemo();
        backend->clearRequests();
        auto rooms = showRooms(kGold);
        ASSERT_EQ(rooms->pageIndex(), 1);
        // Batches 1 and 2 both hold ten rooms, so the first room's id, not the size, tells which
        // one is showing.
        const std::string first = KQBackendRequest::text(rooms->chatrooms().front(), "RoomId");
        // A refusal shows the backend's own words; a missing answer shows the app's network text.
        if (c.refused)
            refuse("VexaroContacts", "GetMyChatRoom", c.notice);
        else
            failToAnswer("VexaroContacts", "GetMyChatRoom");
        // The notice is read as soon as it shows: it goes a second later.
        ASSERT_TRUE(driver.selectRow(rooms->tableView(), 1, 0));
        EXPECT_TRUE(waitForHud(c.notice));
        ASSERT_TRUE(allAnswersLanded());
        EXPECT_EQ(rooms->pageIndex(), 1);
        EXPECT_EQ(rooms->count(), 25);
        ASSERT_EQ(rooms->chatrooms().size(), 10u);
        EXPECT_EQ(KQBackendRequest::text(rooms->chatrooms().front(), "RoomId"), first);

        answerAsDemo();
        nextBatch(rooms);
        // Page 2 appears twice: once for the batch that went wrong and once for the retry.
        EXPECT_EQ(batchesAsked(), (std::vector<std::string>{"1", "2", "2"}));
        EXPECT_EQ(rooms->pageIndex(), 2);
        EXPECT_NE(KQBackendRequest::text(rooms->chatrooms().front(), "RoomId"), first);
    }
}

// Each room hands its own id, title and purview to the conversation. The two taps take the first
// and last row of the batch, with different purviews, so a value carried over from the earlier tap
// would show.
TEST_F(ChatroomsTest, ARoomOpensItsConversationWithTheUsersPurview) {
    auto rooms = showRooms(kGold);
    ASSERT_EQ(rooms->chatrooms().size(), 10u);
    const struct {
        int row;
        const char* id;
        const char* title;
        const char* purview;
    } taps[] = {{0, "chatroom-gold", "黄金行情聊天室", "0"}, {9, "chatroom-900010", "金饰柜台", "100"}};
    for (const auto& t : taps) {
        SCOPED_TRACE(t.id);
        ASSERT_TRUE(driver.selectRow(rooms->tableView(), 0, t.row));
        auto conversation = top<ChatroomConversationViewController>();
        ASSERT_NE(conversation, nullptr);
        EXPECT_EQ(conversation->conversationType(), 4u);
        EXPECT_EQ(conversation->targetId(), t.id);
        EXPECT_EQ(conversation->title(), t.title);
        EXPECT_EQ(conversation->purview(), std::optional<std::string>(t.purview));
        // Back to the list, since the next case taps one of its rows.
        driver.navigationController()->popViewControllerAnimated(false);
        driver.settle();
        ASSERT_TRUE(allAnswersLanded());
    }
}

TEST_F(ChatroomsTest, TheChooserHandsBackOneNameOrNothing) {
    auto chooser = std::make_shared<TypeTableViewController>();
    auto chosen = std::make_shared<ChosenType>();
    // One delegate serves all three choosers, so its names add up over the whole test.
    chooser->delegate = chosen;
    chooser->setTitle("聊天室类别");

    // Refused: only "未选择" to choose, and it is handed back as it reads.
    refuse("VexaroContacts", "GetIndustryClass", "服务器繁忙");
    // Lies under each chooser in turn; coming back to it shows that the chooser has closed.
    auto host = show(std::make_shared<ui::ViewController>());
    push(chooser);
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_TRUE(driver.hudTexts().empty());
    ASSERT_EQ(chooser->tableView()->numberOfRowsInSection(0), 1);
    EXPECT_EQ(chooser->tableView()->cellForRowAtIndexPath({0, 0})->textLabel()->text(), "未选择");
    ASSERT_TRUE(driver.selectRow(chooser->tableView(), 0, 0));
    driver.settle();
    EXPECT_EQ(chosen->names, std::vector<std::string>{"未选择"});
    EXPECT_EQ(driver.navigationController()->topViewController(), host);

    // Loaded: the classes; going back chooses nothing.
    answerAsDemo();
    auto second = std::make_shared<TypeTableViewController>();
    second->delegate = chosen;
    push(second);
    ASSERT_TRUE(allAnswersLanded());
    // Once the classes have loaded, the "未选择" row is gone: four classes, four rows.
    ASSERT_EQ(second->tableView()->numberOfRowsInSection(0), 4);
    EXPECT_EQ(second->tableView()->cellForRowAtIndexPath({0, 1})->textLabel()->text(), kDiamond);
    driver.navigationController()->popViewControllerAnimated(false);
    driver.settle();
    // Still the one name from the first chooser, so leaving without a choice calls nothing on the
    // delegate.
    EXPECT_EQ(chosen->names.size(), 1u);

    auto third = std::make_shared<TypeTableViewController>();
    third->delegate = chosen;
    push(third);
    ASSERT_TRUE(allAnswersLanded());
    ASSERT_TRUE(driver.selectRow(third->tableView(), 0, 2));
    driver.settle();
    EXPECT_EQ(chosen->names, (std::vector<std::string>{"未选择", kJade}));
    // The test does not pop here: choosing a row closes the chooser by itself.
    EXPECT_EQ(driver.navigationController()->topViewController(), host);
}

}  // namespace
}  // namespace kqx::testing
