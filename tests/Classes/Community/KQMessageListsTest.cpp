// The comment, mention and like messages against the loopback backend: their paging as one
// table, the menu and the pull starting a list over, answers of a replaced list dropped, and
// where their rows lead.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Community/KQCommentContentView.h"
#include "Classes/Community/KQCommentHeaderView.h"
#include "Classes/Community/KQPersonalHomePageController.h"
#include "Classes/Community/KQSkipCommentCell.h"
#include "Classes/Community/KQSkipCommentController.h"
#include "Classes/Community/KQSkipCommentFrame.h"
#include "Classes/Community/KQSkipCommentModel.h"
#include "Classes/Community/KQSkipCommentReplyController.h"
#include "Classes/Community/KQSkipMentionsCell.h"
#include "Classes/Community/KQSkipMentionsFrames.h"
#include "Classes/Community/KQSkipMentionsModel.h"
#include "Classes/Community/KQStatusModel.h"
#include "Classes/Community/KQXSkipMentionsController.h"
#include "Classes/Community/KQXZanUserCell.h"
#include "Classes/Community/KQZanUserController.h"
#include "Classes/Kit/categories/UIImageView+KQLoadeRemoteImage.h"
#include "Classes/Kit/widgets/KQTitleButton.h"
#include "Classes/Kit/widgets/KQTitleMenuViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/TableView.h"
#include "sandbox/BackendServer.h"
#include "tests/Classes/Community/CommunityViewsTesting.h"

namespace {

using kqx::testing::kStatusListFailed;
using kqx::testing::statusRefusal;
using kqx::testing::statusRows;
using Footer = ui::RefreshState;

// One of the three lists.
struct MessageList {
    const char* name;
    // Makes a fresh screen each time, so no case inherits the rows or the footer state of the one
    // before.
    std::function<std::shared_ptr<KQMessageListController>()> make;
    const char* action;
    // The request field that tells a list's two views apart, sent as "other" or "owner".
    const char* typeKey;
    // The menu's items for the two views, exactly as the menu lists them, since choose looks its
    // row up by this text.
    const char* others;
    const char* mine;
    // What the screen says when the backend refuses page 1. It differs by list, while a refused
    // later page has one text for all three.
    const char* refusedFirst;
};

// The order matters: tests pick a list by index, 0 for comments, 1 for mentions and 2 for likes,
// and then cast the screen to that list's class. The vector is static, so references to its
// entries stay valid through a test.
const std::vector<MessageList>& messageLists() {
    static const std::vector<MessageList> lists = {
        {"comments", [] { return std::make_shared<KQSkipCommentController>(); }, KQSkipCommentController::kAction,
         "reviewType", KQSkipCommentController::kOthers, KQSkipCommentController::kMine,
         KQSkipCommentController::kRefusedFirstText},
        {"mentions", [] { return std::make_shared<KQXSkipMentionsController>(); },
         KQXSkipMentionsController::kAction, "remindType", KQXSkipMentionsController::kOthers,
         KQXSkipMentionsController::kMine, KQXSkipMentionsController::kRefusedFirstText},
        {"likes", [] { return std::make_shared<KQZanUserController>(); }, KQZanUserController::kAction, "watchType",
         KQZanUserController::kOthers, KQZanUserController::kMine, KQZanUserController::kRefusedFirstText},
    };
    return lists;
}

// Shared steps for the three lists: open pushes a list and waits for its first page, choose
// switches its view through the title menu, and paging describes its requests to the status list
// helpers.
class KQMessageListsTest : public kqx::testing::CommunityViewsTest {
  protected:
    void SetUp() override {
        CommunityViewsTest::SetUp();
        signInAsSeeker();
        show(std::make_shared<ui::ViewController>());
    }

    // Counting the requests before the push makes the wait ask for a new one, even when an earlier
    // case already used the same action. The checks are EXPECT because a fatal gtest assertion can
    // only stand in a function that returns void.
    std::shared_ptr<KQMessageListController> open(const MessageList& list) {
        const size_t asked = requestCount(list.action);
        auto screen = push(list.make());
        EXPECT_TRUE(waitForRequest(list.action, asked + 1));
        EXPECT_TRUE(allAnswersLanded());
        return screen;
    }

    // Opens the title menu and picks the item, as a tap would.
    void choose(const std::shared_ptr<KQMessageListController>& screen, const std::string& item) {
        ASSERT_TRUE(driver.tap(screen->title()->titleButton()));
        auto menu = screen->title()->menu();
        ASSERT_NE(menu, nullptr);
        // The title button has to be selected while its menu is open and no longer selected once
        // an item is chosen, so it is checked on both sides of the choice.
        EXPECT_TRUE(screen->title()->titleButton()->isSelected());
        auto list = std::dynamic_pointer_cast<KQTitleMenuViewController>(menu->contentController());
        ASSERT_NE(list, nullptr);
        const auto& items = list->dataArr();
        // The row is found by its text, so the order of the menu's items does not matter: the
        // distance from begin is the row to select.
        const auto at = std::find(items.begin(), items.end(), item);
        ASSERT_NE(at, items.end());
        ASSERT_TRUE(driver.selectRow(list->tableView(), 0, int(at - items.begin())));
        driver.settle();
        EXPECT_FALSE(screen->title()->titleButton()->isSelected());
        EXPECT_EQ(titleOf(screen->title()->titleButton()), item);
    }

    // Describes pages of twenty whose requests carry the view in the list's type field. The reload
    // test scripts both views with the default "other" and checks separately which type was sent.
    kqx::testing::StatusListPaging paging(const MessageList& list, const std::string& type = "other") {
        return {.action = list.action, .pageSize = "20", .leading = {{list.typeKey, type}}};
    }
};

}  // namespace

TEST_F(KQMessageListsTest, EachListPagesTwentyAtATimeOnTheFirstAnchor) {
    using F = Footer;
    const char* kNoMore = "没有更多数据了";
    for (const auto& list : messageLists()) {
        struct Case {
            const char* name;
            std::vector<kqx::testing::StatusListStep> steps;
        };
        // A step gives, in order, whether it asks for a later page, the answer, the PageIndex and
        // anchor expected in the request, the entries then shown and the footer's state, with a
        // message and the no-network view where they apply. In the first case 20, 20 and 3 rows
        // make 43, and page 3 still carries T1 although page 2 answered T2. After an unreachable
        // page 2 the next request is for page 2 again, not 3.
        const Case cases[] = {
            {"full pages go on from the first anchor; a short one ends the list",
             {{false, statusRows(20, "T1"), "1", "", 20, F::Idle},
              {true, statusRows(20, "T2", 9101), "2", "T1", 40, F::Idle},
              {true, statusRows(3, "T3", 9201), "3", "T1", 43, F::NoMoreData}}},
            {"fewer than twenty end the list at once", {{false, statusRows(7, "T1"), "1", "", 7, F::NoMoreData}}},
            {"a refused first page says so and ends the list",
             {{false, statusRefusal(), "1", "", 0, F::NoMoreData, list.refusedFirst}}},
            {"a refused later page says there is no more; the rows stay",
             {{false, statusRows(20, "T1"), "1", "", 20, F::Idle},
              {true, statusRefusal(), "2", "T1", 20, F::NoMoreData, kNoMore}}},
            {"an unreachable first page lays the no-network view over the screen",
             {{false, kStatusListFailed, "1", "", 0, F::Idle, nullptr, true}}},
            {"an unreachable later page only stops the footer; the next asks again",
             {{false, statusRows(20, "T1"), "1", "", 20, F::Idle},
              {true, kStatusListFailed, "2", "T1", 20, F::Idle},
              {true, statusRows(20, "T2", 9101), "2", "T1", 40, F::Idle}}},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(list.name) + ": " + c.name);
            // Declared outside the two callbacks because the first one fills it and the second
            // reads it.
            std::shared_ptr<KQMessageListController> screen;
            runStatusListSteps(
                paging(list), c.steps,
                [&] {
                    screen = push(list.make());
                    return screen->tableView();
                },
                [&] { return screen->numberOfEntries(); });
            show(std::make_shared<ui::ViewController>());
        }
    }
}

// A list that reached its end loads more again after each reload: every reload leaves the
// footer's no-more-data state, and its page 2 goes with the new first page's timeFlag.
TEST_F(KQMessageListsTest, EveryReloadOfAnEndedListLoadsItsSecondPage) {
    struct Reload {
        const char* name;
        // Index into messageLists.
        size_t list;
        // The view chosen in the menu (the one shown for the pull).
        bool mine;
        // True pulls the header instead of using the menu; mine is false then, as the pull stays
        // on the view the screen opened with.
        bool pull;
    };
    // Choosing the view already on show is a case of its own: it must start the list over just as
    // a change of view does.
    const Reload reloads[] = {
        {"comments: the other view", 0, true, false},
        {"comments: the view shown again", 0, false, false},
        {"comments: the pull", 0, false, true},
        {"mentions: the other view", 1, true, false},
        {"likes: the other view", 2, true, false},
    };
    for (const auto& reload : reloads) {
        SCOPED_TRACE(reload.name);
        const auto& list = messageLists()[reload.list];
        // Three rows are fewer than a page of twenty, so the list ends and the footer is in the
        // state each reload has to leave.
        scriptStatusList(paging(list), statusRows(3, "T1"));
        auto screen = open(list);
        auto table = screen->tableView();
        ASSERT_EQ(table->refreshFooter()->state(), Footer::NoMoreData);

        // This script answers both the reload and the page after it, so the entries go from 20 to
        // 40. Its timeFlag T2 differs from the ended list's T1, which shows below which first page
        // the anchor came from.
        scriptStatusList(paging(list), statusRows(20, "T2", 9301));
        const size_t asked = requestCount(list.action);
        if (reload.pull) {
            // The pull starts over at once: the rows go before the first page comes.
            table->refreshHeader()->beginRefreshing();
            EXPECT_EQ(screen->numberOfEntries(), 0u);
        } else {
            choose(screen, reload.mine ? list.mine : list.others);
        }
        // The request that opened the list is already in asked, so asked + 1 is the reload's first
        // page and asked + 2, further down, its second.
        ASSERT_TRUE(waitForRequest(list.action, asked + 1));
        ASSERT_TRUE(allAnswersLanded());
        auto sent = *backend->lastRequest(list.action);
        EXPECT_EQ(sent.valueOr(list.typeKey), reload.mine ? "owner" : "other");
        EXPECT_EQ(sent.valueOr("PageIndex"), "1");
        // The default tells a field that was left out from one sent empty: a first page must send
        // CreateDateTime, and with no value.
        EXPECT_EQ(sent.valueOr("CreateDateTime", "(absent)"), "");
        EXPECT_EQ(sent.valueOr("OperateType"), "more");
        EXPECT_EQ(screen->numberOfEntries(), 20u);
        EXPECT_EQ(table->refreshFooter()->state(), Footer::Idle);
        EXPECT_EQ(screen->showsOthers(), !reload.mine);

        table->refreshFooter()->beginRefreshing();
        ASSERT_TRUE(waitForRequest(list.action, asked + 2));
        ASSERT_TRUE(allAnswersLanded());
        sent = *backend->lastRequest(list.action);
        EXPECT_EQ(sent.valueOr("PageIndex"), "2");
        // An anchor of T1 here would mean that the reload had kept the ended list's time.
        EXPECT_EQ(sent.valueOr("CreateDateTime"), "T2");
        EXPECT_EQ(sent.valueOr(list.typeKey), reload.mine ? "owner" : "other");
        EXPECT_EQ(screen->numberOfEntries(), 40u);
        show(std::make_shared<ui::ViewController>());
    }
}

// The first view's answer is held back until the second view has its rows, then released late. The
// row counts, 5 for "other" and 2 for "owner", tell which answer the table shows.
TEST_F(KQMessageListsTest, AnAnswerForAViewTheMenuReplacedIsDropped) {
    for (const auto& list : messageLists()) {
        SCOPED_TRACE(list.name);
        // A string of its own, copied into both handlers, because the backend runs them after the
        // statements that register them.
        const std::string typeKey = list.typeKey;
        backend->handleRaw(kCommunity, list.action, [this, typeKey](const sandbox::BackendRequest& request) {
            const bool others = request.valueOr(typeKey) == "other";
            return sandbox::RawAnswer{200, backend->encodeAnswer(statusPage(others ? 5 : 2, 9001, "T1"))};
        });
        // Holds only the answers for the view the screen opens with, so the menu's request is
        // answered while the first one still waits.
        backend->holdAnswers([typeKey](const sandbox::BackendRequest& request) {
            return request.valueOr(typeKey) == "other";
        });
        const size_t asked = requestCount(list.action);
        auto screen = push(list.make());
        ASSERT_TRUE(waitForRequest(list.action, asked + 1));
        choose(screen, list.mine);
        ASSERT_TRUE(waitForRequest(list.action, asked + 2));
        // Waits for the rows and not for all answers to land, as the first view's answer is still
        // held.
        ASSERT_TRUE(waitFor([&] { return screen->numberOfEntries() == 2; }));
        // Had the late answer been taken, the count would become 5, or 7 if its rows were added to
        // those shown; it has to stay at 2.
        backend->releaseHeld();
        ASSERT_TRUE(allAnswersLanded());
        EXPECT_EQ(screen->numberOfEntries(), 2u);
        EXPECT_FALSE(screen->showsOthers());
        show(std::make_shared<ui::ViewController>());
    }
}

// Against the demo's messages: the reply control stands only on comments others made and opens
// the reply screen with its comment.
TEST_F(KQMessageListsTest, OnlyCommentsOthersMadeOfferTheReplyScreen) {
    // Entry 0 is the comments list, so the cast to its controller holds.
    const auto& list = messageLists()[0];
    auto screen = std::static_pointer_cast<KQSkipCommentController>(open(list));
    // A full page of the demo's comments; the check also makes sure there is an entry 0 to read
    // below.
    ASSERT_EQ(screen->dataArr().size(), 20u);
    auto table = screen->tableView();
    auto cell = std::dynamic_pointer_cast<KQSkipCommentCell>(table->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(cell, nullptr);
    // The cell refers to its views through weak pointers, so each is locked before use.
    auto header = cell->headerView.lock();
    ASSERT_FALSE(header->replyView.lock()->isHidden());
    // Noted before the tap, to be compared with the comment the reply screen was given.
    const int64_t reviewId = screen->dataArr()[0]->model()->reviewId;
    ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("replyBtn", true)));
    driver.settle();
    auto reply = std::dynamic_pointer_cast<KQSkipCommentReplyController>(driver.navigationController()->topViewController());
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->model().reviewId, reviewId);
    EXPECT_TRUE(reply->model().isOtherComment);
    // Back to the list first, since the title menu used next belongs to it.
    popScreen();

    choose(screen, list.mine);
    ASSERT_TRUE(allAnswersLanded());
    ASSERT_EQ(screen->dataArr().size(), 5u);
    for (const auto& frame : screen->dataArr()) EXPECT_FALSE(frame->model()->isOtherComment);
    // Each comment has a section of its own, so the second comment is at section 1, row 0.
    for (int section = 0; section < 2; ++section) {
        SCOPED_TRACE(section);
        cell = std::dynamic_pointer_cast<KQSkipCommentCell>(table->cellForRowAtIndexPath({section, 0}));
        ASSERT_NE(cell, nullptr);
        EXPECT_TRUE(cell->headerView.lock()->replyView.lock()->isHidden());
    }
    // The label that found the reply control among the others' comments must find nothing here,
    // which checks the same rule through the driver and not through the cells.
    EXPECT_EQ(driver.findByAccessibilityLabel("replyBtn", true), nullptr);
}

// Portraits open the home page of whom they show: the writer in a header, the status's author
// in a status view, the liker and the liked status's author in a like row.
TEST_F(KQMessageListsTest, PortraitsOpenTheHomePagesOfWhomTheyShow) {
    struct Case {
        const char* name;
        size_t list;
        // The view tapped in the first row, and the id whose page opens.
        std::function<std::shared_ptr<ui::View>(ui::TableViewCell&)> portrait;
        // Read from the entry behind the row, so the expected id comes from the screen's own data
        // and no demo id is written here.
        std::function<std::string(KQMessageListController&)> expected;
    };
    // The three helpers take the first entry, the one whose row is tapped. They cast to the list's
    // own class, so the index in a case must name that same list.
    auto commentOf = [](KQMessageListController& screen) {
        return static_cast<KQSkipCommentController&>(screen).dataArr()[0]->model();
    };
    auto mentionOf = [](KQMessageListController& screen) {
        return static_cast<KQXSkipMentionsController&>(screen).dataArr()[0]->model();
    };
    auto likeOf = [](KQMessageListController& screen) {
        // The likes hold their entries directly, without the frame that the other two lists go
        // through to reach the model.
        return static_cast<KQZanUserController&>(screen).dataArr()[0];
    };
    // Each case pairs a portrait with the id it must open: fromUserId for a header or a liker,
    // dynamicOwerUserId for the author of the quoted status.
    const Case cases[] = {
        {"comment header (model)", 0,
         [](ui::TableViewCell& cell) -> std::shared_ptr<ui::View> {
             return static_cast<KQSkipCommentCell&>(cell).headerView.lock()->icon.lock();
         },
         [&](KQMessageListController& s) { return commentOf(s)->fromUserId; }},
        {"comment status (model)", 0,
         [](ui::TableViewCell& cell) -> std::shared_ptr<ui::View> {
             return static_cast<KQSkipCommentCell&>(cell).statusCommentView.lock()->icon.lock();
         },
         [&](KQMessageListController& s) { return commentOf(s)->dynamicOwerUserId; }},
        {"mention header (model2)", 1,
         [](ui::TableViewCell& cell) -> std::shared_ptr<ui::View> {
             return static_cast<KQSkipMentionsCell&>(cell).headerView.lock()->icon.lock();
         },
         [&](KQMessageListController& s) { return mentionOf(s)->fromUserId; }},
        {"mention status (model2)", 1,
         [](ui::TableViewCell& cell) -> std::shared_ptr<ui::View> {
             return static_cast<KQSkipMentionsCell&>(cell).statusCommentView.lock()->icon.lock();
         },
         [&](KQMessageListController& s) { return mentionOf(s)->dynamicOwerUserId; }},
        {"liker", 2,
         [](ui::TableViewCell& cell) -> std::shared_ptr<ui::View> {
             return static_cast<KQXZanUserCell&>(cell).icon.lock();
         },
         [&](KQMessageListController& s) { return likeOf(s).fromUserId; }},
        {"liked status's author", 2,
         [](ui::TableViewCell& cell) -> std::shared_ptr<ui::View> {
             return static_cast<KQXZanUserCell&>(cell).fromIcon.lock();
         },
         [&](KQMessageListController& s) { return likeOf(s).dynamicOwerUserId; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The demo's first entries: the page of someone else than the seeker opens each time.
        auto screen = open(messageLists()[c.list]);
        // An empty list would have no first row to tap and no entry 0 to compare with.
        ASSERT_GT(screen->numberOfEntries(), 0u);
        auto cell = screen->tableView()->cellForRowAtIndexPath({0, 0});
        ASSERT_NE(cell, nullptr);
        ASSERT_TRUE(driver.tap(c.portrait(*cell)));
        driver.settle();
        // The cast gives null, and the assertion below stops the test, when the tap leaves another
        // kind of screen on top.
        auto home = std::dynamic_pointer_cast<KQPersonalHomePageController>(
            driver.navigationController()->topViewController());
        ASSERT_NE(home, nullptr);
        EXPECT_EQ(home->homeID(), c.expected(*screen));
        // Two empty ids would pass the comparison above, so the id must also hold something.
        EXPECT_FALSE(home->homeID().empty());
        show(std::make_shared<ui::ViewController>());
    }
}

// A portrait shows whole in its round button, and a writer or an author without one shows the
// default portrait: the seeker's own 96-point portrait showed only its middle in the 40-point
// header, and companies without a picture were bare grey discs.
TEST_F(KQMessageListsTest, PortraitsShowWholeOrTheDefaultPortrait) {
    auto screen = std::static_pointer_cast<KQSkipCommentController>(open(messageLists()[0]));
    // The screen opens on the others' comments, so the menu is needed only for the seeker's own.
    for (const char* list : {KQSkipCommentController::kOthers, KQSkipCommentController::kMine}) {
        SCOPED_TRACE(list);
        if (std::string(list) == KQSkipCommentController::kMine) {
            choose(screen, list);
            ASSERT_TRUE(allAnswersLanded());
        }
        ASSERT_GT(screen->numberOfEntries(), 0u);
        // Portraits may still be loading after the list's answer has landed, so a button read too
        // early might not have its final image.
        ASSERT_TRUE(waitFor([] { return ui::ImageLoader::shared().runningLoads() == 0; }));
        driver.settle();
        auto cell = std::dynamic_pointer_cast<KQSkipCommentCell>(screen->tableView()->cellForRowAtIndexPath({0, 0}));
        ASSERT_NE(cell, nullptr);
        const auto& comment = *screen->dataArr()[0]->model();
        // Pairs each button with the path its image comes from, so the same checks run for the
        // writer and for the status's author.
        const std::pair<std::shared_ptr<ui::Button>, std::string> portraits[] = {
            {cell->headerView.lock()->icon.lock(), comment.fromUserHeadPath},
            {cell->statusCommentView.lock()->icon.lock(), comment.dynamicOwnerHeadPath}};
        for (const auto& [button, path] : portraits) {
            SCOPED_TRACE(path.empty() ? "no portrait" : path);
            ASSERT_NE(button, nullptr);
            const auto image = button->imageForState(ui::ControlStateNormal);
            ASSERT_NE(image, nullptr);
            // Checked in both directions: an empty path must show the default portrait, and a path
            // that is given must not fall back to it.
            EXPECT_EQ(image == KQLoadeRemoteImage::defaultPortrait(), path.empty());
            // Lays the button out now, so that the image view's frame is up to date when it is
            // compared with the bounds.
            button->layoutIfNeeded();
            EXPECT_EQ(button->imageView()->frame(), button->bounds());
        }
    }
}

// The status a message concerns is quoted as the feed shows it: the names of its mentions in
// the accent colour and a link as its label, never "@name(id)" or the bare address.
TEST_F(KQMessageListsTest, QuotedStatusesShowNamesAndLinksAsTheFeedDoes) {
    struct Case {
        const char* name;
        size_t list;
        // Finds the label that quotes the status in a cell, while text gives the same status
        // unstyled, as the entry holds it.
        std::function<std::shared_ptr<ui::Label>(ui::TableViewCell&)> quote;
        std::function<std::string(KQMessageListController&, size_t)> text;
    };
    const Case cases[] = {
        {"comments", 0,
         [](ui::TableViewCell& cell) {
             return static_cast<KQSkipCommentCell&>(cell).statusCommentView.lock()->content.lock();
         },
         [](KQMessageListController& screen, size_t row) {
             return static_cast<KQSkipCommentController&>(screen).dataArr()[row]->model()->dynamicContent;
         }},
        {"mentions", 1,
         [](ui::TableViewCell& cell) {
             return static_cast<KQSkipMentionsCell&>(cell).statusCommentView.lock()->content.lock();
         },
         [](KQMessageListController& screen, size_t row) {
             return static_cast<KQXSkipMentionsController&>(screen).dataArr()[row]->model()->dynamicContent;
         }},
        {"likes", 2,
         [](ui::TableViewCell& cell) { return static_cast<KQXZanUserCell&>(cell).fromContent.lock(); },
         [](KQMessageListController& screen, size_t row) {
             return static_cast<KQZanUserController&>(screen).dataArr()[row].dynamicContent;
         }},
    };
    // Counted over the three lists together, so a single list may lack names or links without
    // failing.
    size_t mentions = 0;
    size_t links = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = open(messageLists()[c.list]);
        ASSERT_GT(screen->numberOfEntries(), 0u);
        size_t read = 0;
        for (size_t row = 0; row < screen->numberOfEntries(); ++row) {
            SCOPED_TRACE(row);
            // Each entry has its own section: entry 5 is at section 5, row 0.
            const ui::IndexPath path{int(row), 0};
            // A table has cells only for rows in view, so each entry is scrolled to the top before
            // its cell is asked for.
            screen->tableView()->scrollToRowAtIndexPath(path, ui::TableViewScrollPosition::Top, false);
            driver.settle();
            // A row the table cannot bring up alone (the last of a short list) is read with the
            // rows above it.
            auto cell = screen->tableView()->cellForRowAtIndexPath(path);
            if (!cell) continue;
            ++read;
            auto quote = c.quote(*cell);
            ASSERT_NE(quote, nullptr);
            const std::string text = c.text(*screen, row);
            // The expected text is built from the raw status with the label's own colour and size,
            // so both sides of the comparison start from the same base style.
            const auto styled =
                KQStatusModel::attributedTextWithText(text, quote->textColor(), quote->font().pointSize());
            EXPECT_EQ(quote->text(), styled.string());
            // With nothing replaced the status is plain text, and there are no accent runs to
            // compare.
            if (styled.string() == text) continue;
            // Each name and the link label stand in the accent colour, in the quote's own size.
            ASSERT_TRUE(quote->attributedText().has_value());
            for (const auto& run : styled.runs()) {
                // Looks at the attributes where the run starts; the position means the same
                // character on both sides because the two strings were just compared.
                const auto* shown = quote->attributedText()->attributesAt(run.range.location);
                ASSERT_NE(shown, nullptr);
                EXPECT_EQ(shown->foregroundColor, run.attributes.foregroundColor);
                EXPECT_EQ(shown->font, run.attributes.font);
            }
            // A status adds at most one to links, while each special part of it adds one to
            // mentions.
            if (styled.string().find("📎网页链接") != std::string::npos) ++links;
            for (const auto& part : KQStatusModel::textParts(text)) mentions += part.special ? 1 : 0;
        }
        // Skipped rows are tolerated, but a list of which no row was read would have proved
        // nothing.
        EXPECT_GT(read, 0u);
        show(std::make_shared<ui::ViewController>());
    }
    // The demo's messages quote statuses with both, so the rule was tried on them.
    EXPECT_GT(mentions, 0u);
    EXPECT_GT(links, 0u);
}
