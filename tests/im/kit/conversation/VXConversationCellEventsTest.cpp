/*
 * Drives a conversation screen as a user would, with long presses, taps on links and cards, and
 * arriving messages, and checks the rows, the message store, the navigation stack and the
 * addresses handed to the application. A test stores messages before opening the screen or puts
 * its own records on an open one, then fetches cells and acts on them through the driver. Small
 * subclasses of the screen and a name source that answers on demand stand in for an app's hooks.
 * The application, menu, pasteboard, name cache and store are shared by the whole process, so
 * order matters: prepare state, open, show, act, settle, then check.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "im/client/VXDiscussionNotificationMessage.h"
#include "im/client/VXIMClient.h"
#include "im/client/VXImageMessage.h"
#include "im/client/VXInformationNotificationMessage.h"
#include "im/client/VXPublicServiceMultiRichContentMessage.h"
#include "im/client/VXPublicServiceRichContentMessage.h"
#include "im/client/VXPublicServiceWebViewController.h"
#include "im/client/VXTextMessage.h"
#include "im/client/VXUserInfo.h"
#include "im/engine/MessageStore.h"
#include "im/kit/conversation/VXConversationViewController.h"
#include "im/kit/conversation/VXImageMessageCell.h"
#include "im/kit/conversation/VXOldMessageNotificationMessage.h"
#include "im/kit/conversation/VXTextMessageCell.h"
#include "im/kit/conversation/VXTextView.h"
#include "im/kit/conversation/VXTipLabel.h"
#include "im/kit/conversation/VXTipMessageCell.h"
#include "im/kit/core/VXUserInfoCache.h"
#include "im/kit/services/VXPublicServiceArticleRowCell.h"
#include "im/kit/services/VXPublicServiceImgTxtMsgCell.h"
#include "im/kit/services/VXPublicServiceMultiImgTxtCell.h"
#include "platform/base/Date.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TableView.h"
#include "tests/im/kit/conversation/ConversationScreenFixture.h"
#include "tests/support/TestEnvironment.h"

namespace {

using conversationtest::kPeer;
using conversationtest::kStranger;
using conversationtest::kUser;
using conversationtest::picture;
using conversationtest::record;

// A content of the app's own that the kit has no cell for.
class JobCardMessage : public VXMessageContent {
    VX_MESSAGE_CONTENT_CLASS(JobCardMessage)
  public:
    static std::string getObjectName() { return "KQ:JobCard"; }
    std::string title;
};

// Adds nothing to the base cell but its own class name, which is what the display log and the test
// compare to tell it from the kit's cells.
class JobCardCell : public VXMessageBaseCell {
  public:
    using VXMessageBaseCell::VXMessageBaseCell;
    std::string className() const override { return "JobCardCell"; }
};

// A screen that shows job cards through the hooks and notes what the hooks and taps saw.
class JobCardConversation : public VXConversationViewController {
  public:
    // Calls in the order they came, as "table <class> <row>", "message <class> <row>" or "tap
    // <message id>". Opening the screen may already write here, so tests clear it just before the
    // step they check.
    std::vector<std::string> seen;
    void viewDidLoad() override {
        VXConversationViewController::viewDidLoad();
        // The identifier must be the one the cell hook dequeues with; the type registered here is
        // also what makes the cast there valid.
        registerCell<JobCardCell>("JobCardCell");
    }
    std::shared_ptr<ui::CollectionViewCell> vxConversationCollectionViewCellForItemAtIndexPath(
        ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override {
        // The exact type decides, so texts and notices in the same list still get the kit's own
        // cells from the base class.
        if (!isExactly<JobCardMessage>(conversationDataRepository()[indexPath.row]->content)) {
            return VXConversationViewController::vxConversationCollectionViewCellForItemAtIndexPath(
                collectionView, indexPath);
        }
        // A static cast is enough because the identifier is registered for JobCardCell, which
        // derives from VXMessageBaseCell.
        auto cell = std::static_pointer_cast<VXMessageBaseCell>(
            collectionView.dequeueReusableCellWithReuseIdentifier("JobCardCell", indexPath));
        // The hook binds the model itself; the test then finds the same model object on the cell.
        cell->setDataModel(conversationDataRepository()[indexPath.row]);
        return cell;
    }
    // Gives the bare height without looking at the content or the stamp. The screen adds the
    // stamp's share on top, so a stamped card ends up at 150 rather than 120.
    ui::Size vxConversationCollectionViewSizeForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                const ui::IndexPath& indexPath) override {
        return {collectionView.bounds().width(), 120};
    }
    void willDisplayConversationTableCell(VXMessageBaseCell& cell, const ui::IndexPath& indexPath) override {
        seen.push_back("table " + cell.className() + " " + std::to_string(indexPath.row));
    }
    void willDisplayMessageCell(VXMessageBaseCell& cell, const ui::IndexPath& indexPath) override {
        seen.push_back("message " + cell.className() + " " + std::to_string(indexPath.row));
    }
    // Logs before passing the tap on, so the entry is there whatever the base class does with it.
    // A tap without a model is logged as 0.
    void didTapMessageCell(const std::shared_ptr<VXMessageModel>& model) override {
        seen.push_back("tap " + std::to_string(model ? model->messageId : 0));
        VXConversationViewController::didTapMessageCell(model);
    }
};

// The app's names, told when the test says.
class DeferredNames : public VXIMUserInfoDataSource {
  public:
    void getUserInfoWithUserId(const std::string& userId, Completion completion) override {
        // The completion is held rather than called, which leaves the screen showing its
        // placeholder name until answer runs.
        asked.emplace_back(userId, std::move(completion));
    }
    // Completes every pending request at once: those for userId get the name, the others get a
    // null user, meaning that nothing was found. Each completion is called a single time, since
    // the pending list is emptied first.
    void answer(const std::string& userId, const std::string& name) {
        // Moving the list out leaves asked empty, so a completion that asks for another name
        // appends to a fresh list and does not disturb this loop.
        auto pending = std::move(asked);
        for (auto& [id, completion] : pending) {
            completion(id == userId ? std::make_shared<VXUserInfo>(id, name, std::nullopt) : nullptr);
        }
    }
    std::vector<std::pair<std::string, Completion>> asked;
};

// A screen that keeps every arriving message out of its list.
class RefusingConversation : public VXConversationViewController {
  public:
    // A null return drops the arriving message but does not stop the screen from trimming its old
    // rows. Records handed straight to appendAndDisplayMessage are still listed, which is how the
    // row limit test fills this screen.
    std::shared_ptr<VXMessage> willAppendAndDisplayMessage(const std::shared_ptr<VXMessage>&) override {
        return nullptr;
    }
};

class ConversationCellEventsTest : public conversationtest::ConversationScreenTest {
  protected:
    // Arriving messages go through the kit, as in the app.
    std::shared_ptr<VXIMClientReceiveMessageDelegate> receiveDelegate() override { return VXIM::sharedPointer(); }
    // The application object outlives a test, and the addresses it recorded as opened would
    // otherwise be counted in the next one.
    void TearDown() override {
        ui::Application::shared().reset();
        conversationtest::ConversationScreenFixture::TearDown();
    }
    // The row's height measured afresh, as a row that never was sized.
    static double freshHeight(VXConversationViewController& screen, int row) {
        // An empty cellSize forces a real measurement, and the old value is put back afterwards.
        // Without that the check would change the kept height it is meant to verify, and a stale
        // one could be repaired unnoticed.
        auto& model = *screen.conversationDataRepository()[row];
        const ui::Size kept = model.cellSize;
        model.cellSize = {};
        const double height =
            screen.sizeForItem(*screen.conversationMessageCollectionView(), ui::IndexPath::forItem(row, 0))
                .height;
        model.cellSize = kept;
        return height;
    }
    // Compares each kept height with a new measurement, which catches a row whose stamp came or
    // went while its old height stayed. A height of 0 means nothing was kept, so such rows are
    // passed over.
    static void expectHeightsFresh(VXConversationViewController& screen) {
        for (size_t row = 0; row < screen.conversationDataRepository().size(); ++row) {
            SCOPED_TRACE("row " + std::to_string(row));
            const auto& model = *screen.conversationDataRepository()[row];
            if (model.cellSize.height > 0)
                EXPECT_DOUBLE_EQ(model.cellSize.height, freshHeight(screen, static_cast<int>(row)));
        }
    }
    // Builds the row that marks where older messages begin. It takes the id of the row below it,
    // so two rows share one id and an id alone does not tell them apart.
    static std::shared_ptr<VXMessageModel> divider(int64_t idBelow, int64_t time) {
        auto model = VXMessageModel::modelWithMessage(
            *record(VXMessageDirectionSend, std::make_shared<VXOldMessageNotificationMessage>(), time, -1));
        model->receivedTime = 0;
        model->messageId = idBelow;
        return model;
    }
    // Gives null for cells that are neither text nor picture, such as notices and dividers. A long
    // press therefore lands on a message bubble or the test stops at its assertion.
    std::shared_ptr<ui::View> bubbleOf(VXConversationViewController& screen, int row) {
        auto cell = cellAt(screen, row);
        if (auto text = std::dynamic_pointer_cast<VXTextMessageCell>(cell))
            return text->bubbleBackgroundView();
        if (auto image = std::dynamic_pointer_cast<VXImageMessageCell>(cell))
            return image->bubbleBackgroundView();
        return nullptr;
    }
    // Holds what was opened since the last reset, so callers reset the application before the step
    // they measure.
    std::vector<std::string> openedURLs() const { return ui::Application::shared().openedURLs(); }
};

// Both messages are stored before the screen opens, so it loads them itself: the text becomes row
// 0 and the picture row 1. Each is then long-pressed in turn, and the chosen menu item is followed
// through to the pasteboard, the list and the store.
TEST_F(ConversationCellEventsTest, ALongPressOffersCopyAndDeleteForATextAndDeleteOnlyForAPicture) {
    auto text = client().insertMessage(VXConversationTypePrivate, kStranger, std::string(kStranger), 0,
                                       VXTextMessage::messageWithContent("面试时间改到周五下午两点"));
    auto image = client().insertMessage(VXConversationTypePrivate, kStranger, std::string(kStranger), 0,
                                        VXImageMessage::messageWithImage(picture(240, 180)));
    ASSERT_TRUE(text && image);
    auto screen = open(VXConversationTypePrivate, kStranger);
    auto textView = screen->chatSessionInputBarControl()->inputTextView();

    ASSERT_TRUE(driver_.longPress(bubbleOf(*screen, 0), 1.0));
    EXPECT_EQ(driver_.menuItemTitles(), (std::vector<std::string>{"复制", "删除"}));
    EXPECT_EQ(screen->longPressSelectedModel(), screen->conversationDataRepository()[0]);
    // While the message menu is up, the input box must not offer its own actions in the same
    // shared menu. The flag has to fall again once an item is chosen, which is checked after the
    // copy.
    EXPECT_TRUE(textView->disableActionMenu);
    // The menu points at the bubble.
    const auto bubble = bubbleOf(*screen, 0);
    // The target is read while the menu is still open and compared in the coordinates of the
    // screen's view, so the bubble's bounds are converted before the comparison.
    const ui::Rect target = ui::MenuController::sharedMenuController().targetRect();
    EXPECT_EQ(target, bubble->convertRectToView(bubble->bounds(), screen->view().get()));
    ASSERT_TRUE(driver_.tapMenuItem("复制"));
    EXPECT_EQ(ui::Pasteboard::generalPasteboard().string(), "面试时间改到周五下午两点");
    EXPECT_FALSE(textView->disableActionMenu);
    EXPECT_TRUE(driver_.menuItemTitles().empty());
    // Copying leaves both rows in place; the deletion further down depends on the picture still
    // being row 1.
    EXPECT_EQ(screen->conversationDataRepository().size(), 2u);

    ASSERT_TRUE(driver_.longPress(bubbleOf(*screen, 1), 1.0));
    EXPECT_EQ(driver_.menuItemTitles(), std::vector<std::string>{"删除"});
    ASSERT_TRUE(driver_.tapMenuItem("删除"));
    driver_.settle();
    ASSERT_EQ(screen->conversationDataRepository().size(), 1u);
    EXPECT_EQ(screen->conversationMessageCollectionView()->numberOfItemsInSection(0), 1);
    // The deletion must reach the store as well as the list, or the picture would come back the
    // next time the screen opens. The text shows that nothing else was taken.
    EXPECT_EQ(client().getMessage(image->messageId), nullptr);
    EXPECT_NE(client().getMessage(text->messageId), nullptr);
}

// A divider is kept while a message stands below it and goes when the last one below it is
// deleted. Both the divider and a deletion change which rows show a time, and a stamp adds to a
// row's height, so kept heights are measured again after each change.
TEST_F(ConversationCellEventsTest, DeletionTakesAStrandedDividerAlongAndHeightsStayInStepWithTheirStamps) {
    const int64_t t = 1'700'000'000'000;
    struct Case {
        const char* name;
        size_t dividerAt;  // the row the divider goes in at
        bool olderPageLoaded;
        int deleted;  // row of the rows before the divider went in
        bool dividerKept;
    };
    // With the divider at 2 the rows are 一, 二, divider, 三; deleting 三 leaves nothing under the
    // divider, so it goes too. With the divider at 0, deleting either 一 or 二 leaves two messages
    // below it, so it stays.
    for (const Case& c : {Case{"last row below the divider", 2, false, 2, false},
                          Case{"a row under a top divider", 0, false, 0, true},
                          Case{"a row under a top divider after an older page", 0, true, 1, false}}) {
        SCOPED_TRACE(c.name);
        (void)client().clearMessages(VXConversationTypePrivate, kStranger);
        // The rows shown later reuse these stored ids, so the deletion has real messages to remove
        // from the store.
        const auto ids = storeTexts(3);
        auto screen = open(VXConversationTypePrivate, kStranger);
        if (c.olderPageLoaded) {
            // Nothing older than the first row: the page is empty, and counts.
            screen->conversationDataRepository().clear();
            screen->loadMoreHistoryMessage();
            ASSERT_EQ(screen->scrollNum(), 1);
        }
        // Three rows a second apart: only the first shows its time.
        show(*screen,
             {record(VXMessageDirectionReceive, VXTextMessage::messageWithContent("一"), t, ids[0]),
              record(VXMessageDirectionReceive, VXTextMessage::messageWithContent("二"), t + 1'000, ids[1]),
              record(VXMessageDirectionReceive, VXTextMessage::messageWithContent("三"), t + 2'000, ids[2])});
        // Fetching the cells first gives the rows a size while just the first has a stamp. A
        // height kept from then would be wrong once the divider adds a stamp, and that is what the
        // later checks look for.
        for (int row = 0; row < 3; ++row) ASSERT_NE(cellAt(*screen, row), nullptr);
        // A reference to the screen's own list, so the insert and erase below change what the
        // screen shows.
        auto& rows = screen->conversationDataRepository();
        // The divider comes, made two minutes later: the row below it now shows its time.
        const size_t at = c.dividerAt;
        // The message below the divider is 118 to 120 seconds older than it: with the divider at
        // 2, t + 2,000 stands against t + 120,000. That gap is what brings up the time on row at +
        // 1.
        rows.insert(rows.begin() + at, divider(rows[at]->messageId, t + 120'000));
        // The stamps are worked out over the whole list before the reload, because the list asks
        // for row heights and those depend on the stamps.
        screen->figureOutAllConversationDataRepository();
        screen->conversationMessageCollectionView()->reloadData();
        EXPECT_TRUE(rows[at + 1]->isDisplayMessageTime);
        expectHeightsFresh(*screen);

        // The deleted row is counted without the divider, so it moves down by one when the divider
        // stands at or above it. With the divider at 2, row 2 becomes 3; with it at 0, row 1
        // becomes 2.
        const auto gone = rows[c.deleted + (static_cast<size_t>(c.deleted) >= at ? 1 : 0)];
        // The row is looked up through the screen, as a deletion has to find it. In the first case
        // the divider carries the same id, so a match on the divider would give a row without a
        // bubble and fail the long press.
        const auto goneRow = screen->findDataIndexFromMessageList(*gone);
        ASSERT_TRUE(goneRow);
        ASSERT_TRUE(driver_.longPress(bubbleOf(*screen, static_cast<int>(*goneRow)), 1.0));
        ASSERT_TRUE(driver_.tapMenuItem("删除"));
        driver_.settle();
        bool dividerLeft = false;
        for (const auto& row : rows) dividerLeft |= isExactly<VXOldMessageNotificationMessage>(row->content);
        EXPECT_EQ(dividerLeft, c.dividerKept);
        // The list view's count must match the data once the removal has settled; a mismatch would
        // mean one was updated without the other.
        EXPECT_EQ(screen->conversationMessageCollectionView()->numberOfItemsInSection(0),
                  static_cast<int>(rows.size()));
        // The top row has no earlier message to be close to, so it shows its time unless it is the
        // divider itself.
        EXPECT_TRUE(rows.front()->isDisplayMessageTime ||
                    isExactly<VXOldMessageNotificationMessage>(rows.front()->content));
        expectHeightsFresh(*screen);

        // The divider goes again where one is left: the stamp it gave goes too.
        if (c.dividerKept) {
            // In both cases that keep the divider it stands at row 0, so erasing the first row
            // removes it and no message.
            rows.erase(rows.begin());
            screen->figureOutAllConversationDataRepository();
            expectHeightsFresh(*screen);
        }
    }
}

// A row may leave the list just when the store has really deleted its message. If the row went
// first, a failed deletion would hide a message that is still stored.
TEST_F(ConversationCellEventsTest, ARowTheStoreKeepsStaysAndAMessageNoLongerListedRemovesNoRow) {
    const auto ids = storeTexts(2);
    auto screen = open(VXConversationTypePrivate, kStranger);
    auto& rows = screen->conversationDataRepository();
    ASSERT_EQ(rows.size(), 2u);

    // The store closed beneath the screen refuses: the row stays.
    ASSERT_TRUE(driver_.longPress(bubbleOf(*screen, 1), 1.0));
    // The store is closed after the rows are loaded and the menu is open, so the deletion itself
    // is the step that meets the failure.
    Vexaro::MessageStore::Instance().Close();
    ASSERT_TRUE(driver_.tapMenuItem("删除"));
    driver_.settle();
    EXPECT_EQ(rows.size(), 2u);
    EXPECT_EQ(screen->conversationMessageCollectionView()->numberOfItemsInSection(0), 2);
}

// The menu remembers a model, not a row number. The long-pressed row 0 is trimmed away while its
// menu is open; deleting by position would then hit the message that has since become row 0.
TEST_F(ConversationCellEventsTest, AMessageArrivingPastTheRowLimitLeavesTheMenuOnACutRowThatDeletesNoShownRow) {
    auto screen = open(VXConversationTypePrivate, kPeer, std::make_shared<RefusingConversation>());
    auto& rows = screen->conversationDataRepository();
    // The loop runs on the row count rather than on i, because the screen already holds rows when
    // it opens. Times and ids rise with i, so new rows go to the end and the stored message stays
    // first.
    for (int i = 1; rows.size() < 301; ++i) {
        screen->appendAndDisplayMessage(
            record(VXMessageDirectionReceive, VXTextMessage::messageWithContent("第" + std::to_string(i) + "条"),
                   1'800'000'000'000 + i, 50'000 + i));
    }
    const int64_t cutId = rows.front()->messageId;
    // The first row must be a stored message, or its absence from the store at the end would prove
    // nothing.
    ASSERT_NE(client().getMessage(cutId), nullptr);
    ASSERT_TRUE(driver_.longPress(bubbleOf(*screen, 0), 1.0));
    ASSERT_EQ(screen->longPressSelectedModel()->messageId, cutId);

    // A message arrives: the oldest 200 rows go; the hook keeps the message out, so the menu
    // stays open on a row that is no longer listed.
    push(message(kPeer, 1, "VX:TxtMsg", R"({"content":"还在吗？"})"));
    // The message comes in through the kit, not by a direct call, so the trim has to be waited
    // for. 301 rows less 200 leave 101; had the hook let the message in there would be 102.
    ASSERT_TRUE(kqx::testing::waitFor([&] { return rows.size() == 101; }));
    driver_.settle();
    ASSERT_FALSE(driver_.menuItemTitles().empty());
    // Keeps the model itself, so the later comparison is by identity: the same object must still
    // be first after the deletion.
    const auto firstShown = rows.front();
    ASSERT_TRUE(driver_.tapMenuItem("删除"));
    driver_.settle();
    EXPECT_EQ(client().getMessage(cutId), nullptr);
    EXPECT_EQ(rows.size(), 101u);
    EXPECT_EQ(rows.front(), firstShown);
    EXPECT_EQ(screen->conversationMessageCollectionView()->numberOfItemsInSection(0), 101);
}

// Takes an app's own content through every hook: the cell, its size, the two display calls and the
// delegate. A text in row 0 shows that the kit's cells still work beside it.
TEST_F(ConversationCellEventsTest, ASubclassShowsItsOwnContentThroughTheHooks) {
    auto card = std::make_shared<JobCardMessage>();
    auto screen = std::make_shared<JobCardConversation>();
    open(VXConversationTypePrivate, kStranger, screen);
    const int64_t t = 1'700'000'000'000;
    screen->seen.clear();
    // The second message follows the first by 1 second and shows no time; the third follows by 199
    // seconds and does. This gives one card without a stamp and one with it.
    show(*screen, {record(VXMessageDirectionReceive, VXTextMessage::messageWithContent("看看这个职位"), t, 1),
                   record(VXMessageDirectionReceive, card, t + 1'000, 2),
                   record(VXMessageDirectionReceive, card, t + 200'000, 3)});
    auto cell = cellAt(*screen, 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->className(), "JobCardCell");
    EXPECT_EQ(cell->model(), screen->conversationDataRepository()[1]);
    // The hook's cell gets the screen as delegate, and both display hooks run, in order.
    EXPECT_EQ(cell->delegate().get(), static_cast<VXMessageCellDelegate*>(screen.get()));
    const auto table = std::find(screen->seen.begin(), screen->seen.end(), "table JobCardCell 1");
    ASSERT_NE(table, screen->seen.end());
    // Makes sure an entry follows before it is read; a log that ended at the table entry would
    // otherwise be read past its end.
    ASSERT_NE(table + 1, screen->seen.end());
    EXPECT_EQ(*(table + 1), "message JobCardCell 1");
    EXPECT_NE(std::find(screen->seen.begin(), screen->seen.end(), "message VXTextMessageCell 0"),
              screen->seen.end());
    // The hook's height, 30 more with a time stamp; never kept, so the hook is asked each time.
    auto list = screen->conversationMessageCollectionView();
    EXPECT_DOUBLE_EQ(screen->sizeForItem(*list, ui::IndexPath::forItem(1, 0)).height, 120);
    EXPECT_DOUBLE_EQ(screen->sizeForItem(*list, ui::IndexPath::forItem(2, 0)).height, 150);
    EXPECT_DOUBLE_EQ(screen->conversationDataRepository()[2]->cellSize.height, 0);
    // The cell on screen must have the height that sizeForItem reports, stamp included.
    EXPECT_DOUBLE_EQ(cellAt(*screen, 2)->bounds().height(), 150);
}

// Calls the notice cell's link callback directly and follows it through the screen to the web
// page. An address that may not open must still count as a tap on the message, so it shows up in
// the log and leaves the navigation stack as it was.
TEST_F(ConversationCellEventsTest, LinksOpenEscapedOnceAndOnlyWebAddressesOpenAtAll) {
    struct Case {
        const char* link;
        const char* opened;  // nullptr: a tap on the message instead
    };
    // In the first case %E7 must stay as it is; escaping again would make it %25E7 and ask for
    // another page. The second and third show that raw characters and spaces do get escaped, 职位
    // into its six UTF-8 bytes and the space into %20.
    const std::vector<Case> cases{
        {"https://jobs.example.com/s?q=%E7%8F%A0", "https://jobs.example.com/s?q=%E7%8F%A0"},
        {"https://jobs.example.com/s?q=职位", "https://jobs.example.com/s?q=%E8%81%8C%E4%BD%8D"},
        {"http://jobs.example.com/a b", "http://jobs.example.com/a%20b"},
        {"mailto:hr@example.com", nullptr},
        {"javascript:alert(1)", nullptr},
    };
    auto screen = std::make_shared<JobCardConversation>();
    open(VXConversationTypePrivate, kStranger, screen);
    show(*screen,
         {record(VXMessageDirectionReceive,
                 VXInformationNotificationMessage::notificationWithMessage("详情请见招聘页面", ""), 1, 77)});
    auto tip = std::dynamic_pointer_cast<VXTipMessageCell>(cellAt(*screen, 0));
    ASSERT_NE(tip, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        screen->seen.clear();
        // Taken anew for each case, so a refused link can be shown to have pushed no screen.
        const size_t depth = nav_->viewControllers().size();
        tip->attributedLabelDidSelectLinkWithURL(*tip->tipMessageLabel(), c.link);
        driver_.settle(1);
        if (!c.opened) {
            // 77 is the id given to the notice above, so the tap carried that notice's model.
            EXPECT_EQ(screen->seen, std::vector<std::string>{"tap 77"});
            EXPECT_EQ(nav_->viewControllers().size(), depth);
            continue;
        }
        auto web = std::dynamic_pointer_cast<VXPublicServiceWebViewController>(nav_->topViewController());
        ASSERT_NE(web, nullptr);
        EXPECT_EQ(web->url(), c.opened);
        // Closes the page so the next case starts from the conversation; otherwise a page left on
        // top could pass for the next one.
        nav_->popViewControllerAnimated(false);
        driver_.settle(1);
    }
}

TEST_F(ConversationCellEventsTest, APhoneTapOpensOnlyACallToTheNumbersOwnCharacters) {
    struct Case {
        const char* given;
        const char* opened;  // nullptr: nothing opens
    };
    const std::vector<Case> cases{
        {"tel://138-0013-8000", "tel://138-0013-8000"},
        {"tel://+86 138 0013 8000", "tel://+86 138 0013 8000"},
        {"tel:4008601234", "tel://4008601234"},
        {"tel://138;phone-context=x&y=1", "tel://138-1"},
        {"tel://", nullptr},
        {"javascript:alert(document.cookie)", nullptr},
        {"https://evil.example.com/", nullptr},
    };
    auto screen = open(VXConversationTypePrivate, kStranger);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        // Clears the addresses of the case before, so the comparison sees what this tap alone
        // opened.
        ui::Application::shared().reset();
        screen->didTapPhoneNumberInMessageCell(c.given, nullptr);
        EXPECT_EQ(openedURLs(), c.opened ? std::vector<std::string>{c.opened} : std::vector<std::string>{});
    }
    // A number in a notice goes the same way.
    show(*screen,
         {record(VXMessageDirectionReceive,
                 VXInformationNotificationMessage::notificationWithMessage("请致电 138 0013 8000", ""), 1,
                 78)});
    auto tip = std::dynamic_pointer_cast<VXTipMessageCell>(cellAt(*screen, 0));
    ASSERT_NE(tip, nullptr);
    ui::Application::shared().reset();
    tip->attributedLabelDidSelectLinkWithPhoneNumber(*tip->tipMessageLabel(), "138 0013 8000");
    EXPECT_EQ(openedURLs(), std::vector<std::string>{"tel://138 0013 8000"});
}

// Checks first the wording of each notice type with names already known, then a name that comes
// late. The second part holds on to one cell throughout, so it shows that the visible label itself
// is rewritten.
TEST_F(ConversationCellEventsTest, NoticesNameThePeopleAndAreRewrittenWhenANameArrives) {
    auto notice = [](int64_t type, const char* operatorId, const char* extension) {
        return VXDiscussionNotificationMessage::notificationWithType(type, std::string(operatorId),
                                                                     std::string(extension));
    };
    // The name goes into the cache before the screen opens, so these notices can be worded at once
    // without waiting for an answer.
    VXUserInfoCache::sharedCache().insertOrUpdateUserInfo(
        std::make_shared<VXUserInfo>(std::string("600001"), std::string("王经理"), std::nullopt), "600001");
    struct Case {
        std::shared_ptr<VXMessageContent> content;
        const char* text;
    };
    // The current user is written as 你 whether acting or acted upon. One invited id is shown by
    // name, while several are counted: "600002,600003, 600004" gives 3, the space making no
    // difference. For type 5, "1" reads as closed and "0" as opened. An unknown type such as 9
    // gives an empty text, yet still gets a row.
    const std::vector<Case> cases{
        {notice(1, kUser, "600001"), "你 邀请 王经理 加入了讨论组"},
        {notice(1, "600001", "600002,600003, 600004"), "王经理 邀请 3 位成员 加入了讨论组"},
        {notice(2, "600001", ""), "王经理 退出了讨论组"},
        {notice(3, kUser, " 金饰设计 "), "你 修改讨论组名称为 \" 金饰设计 \""},
        {notice(4, "600001", kUser), "王经理 将 你 移出了讨论组"},
        {notice(5, "600001", "1"), "王经理 关闭了 成员邀请"},
        {notice(5, "600001", "0"), "王经理 开启了 成员邀请"},
        {notice(9, "600001", ""), ""},
        {VXInformationNotificationMessage::notificationWithMessage("对方已通过你的好友请求", ""),
         "对方已通过你的好友请求"},
    };
    auto screen = open(VXConversationTypeDiscussion, "dz-1");
    std::vector<std::shared_ptr<VXMessage>> records;
    for (size_t i = 0; i < cases.size(); ++i) {
        records.push_back(record(VXMessageDirectionReceive, cases[i].content, 1'000 + static_cast<int64_t>(i),
                                 static_cast<int64_t>(i) + 1, VXConversationTypeDiscussion));
    }
    show(*screen, records);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].text);
        auto cell = std::dynamic_pointer_cast<VXTipMessageCell>(cellAt(*screen, static_cast<int>(i)));
        ASSERT_NE(cell, nullptr);
        const auto& label = *cell->tipMessageLabel();
        EXPECT_EQ(label.text(), cases[i].text);
        // Centred, 10 below the stamp's area, 10 wider and 6 higher than its text.
        const double width = cell->baseContentView()->bounds().width();
        EXPECT_NEAR(label.frame().midX(), width / 2, 0.5);
        EXPECT_DOUBLE_EQ(label.frame().minY(), 10);
        // With no text the label shrinks to its padding alone, 10 by 6.
        if (std::string(cases[i].text).empty()) EXPECT_EQ(label.frame().size, (ui::Size{10, 6}));
        // The row fits the label.
        EXPECT_LE(cell->baseContentView()->frame().minY() + label.frame().maxY(), cell->bounds().height());
    }

    // A name that is not known yet: "user<id>" until the app tells it.
    auto names = std::make_shared<DeferredNames>();
    // Set after the first list is done, so the requests gathered here come from the unknown name
    // below.
    VXIM::sharedVXIM().setUserInfoDataSource(names);
    show(*screen,
         {record(VXMessageDirectionReceive, notice(2, "600009", ""), 1, 50, VXConversationTypeDiscussion)});
    auto cell = std::dynamic_pointer_cast<VXTipMessageCell>(cellAt(*screen, 0));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->tipMessageLabel()->text(), "user<600009> 退出了讨论组");
    ASSERT_FALSE(names->asked.empty());
    names->answer("600009", "李主管");
    // The answer does not touch the label at once; the new text appears when the pending work runs
    // in settle. Checking both sides of that step pins the order down.
    EXPECT_EQ(cell->tipMessageLabel()->text(), "user<600009> 退出了讨论组");
    driver_.settle();
    EXPECT_EQ(cell->tipMessageLabel()->text(), "李主管 退出了讨论组");
}

// Covers the card with several articles and the card with one: first their heights, which the list
// relies on before any cell exists, then what a tap on each opens.
TEST_F(ConversationCellEventsTest, ArticleCardsShowTheirTitleAndOpenTheirArticle) {
    // A null url becomes an article without an address, which is shown like the others but has
    // nothing to open.
    auto article = [](const char* title, const char* url) {
        return VXRichContentItem::messageWithTitle(
            std::string(title), std::string("本周金价走势与招聘动态"), std::nullopt,
            url ? std::optional<std::string>(url) : std::nullopt, std::nullopt);
    };
    auto several = std::make_shared<VXPublicServiceMultiRichContentMessage>();
    several->richConents = {article("金价周报", "https://news.example.com/1"), article("招聘会", nullptr),
                            article("行业资讯", "https://news.example.com/3")};
    auto one = std::make_shared<VXPublicServiceRichContentMessage>();
    one->richConent = article("珠宝设计大赛报名开始", "https://news.example.com/contest?id=%E7%8F%A0");
    auto none = std::make_shared<VXPublicServiceRichContentMessage>();
    none->richConent = article("无链接文章", nullptr);

    auto screen = open(VXConversationTypePublicService, "kqx-news");
    const int64_t t = 1'700'000'000'000;
    // The gaps decide the stamps: the first row shows its time, the second comes 1 second later
    // and does not, the third comes 299 seconds after that and does.
    show(*screen, {record(VXMessageDirectionReceive, several, t, 1, VXConversationTypePublicService),
                   record(VXMessageDirectionReceive, one, t + 1'000, 2, VXConversationTypePublicService),
                   record(VXMessageDirectionReceive, none, t + 300'000, 3, VXConversationTypePublicService)});
    const auto& rows = screen->conversationDataRepository();
    const double width = screen->conversationMessageCollectionView()->frame().width();

    // Several: 175 for the first, 65 for each further article, 20 more for the row, 30 for its stamp.
    EXPECT_DOUBLE_EQ(VXPublicServiceMultiImgTxtCell::getCellHeight(*several, width), 305);
    EXPECT_DOUBLE_EQ(
        VXPublicServiceMultiImgTxtCell::getCellHeight(VXPublicServiceMultiRichContentMessage{}, width), 0);
    // 305 for the card, 20 for the row and 30 for the stamp make 355.
    EXPECT_DOUBLE_EQ(rows[0]->cellSize.height, 305 + 20 + 30);
    auto cards = std::dynamic_pointer_cast<VXPublicServiceMultiImgTxtCell>(cellAt(*screen, 0));
    ASSERT_NE(cards, nullptr);
    // The first article's row of the card now showing in row 0.
    auto firstRow = [&] {
        auto shown = std::dynamic_pointer_cast<VXPublicServiceMultiImgTxtCell>(cellAt(*screen, 0));
        return shown ? std::dynamic_pointer_cast<VXPublicServiceArticleRowCell>(
                           shown->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)))
                     : nullptr;
    };
    auto header = firstRow();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->headerLabel()->text(), "金价周报");
    EXPECT_EQ(cards->container()->frame(), ui::Rect::make(24, 5, width - 48, 300));
    // One article: its measured parts and the 200-point picture, 10 below the card.
    auto text = [&](const std::string& s, double size, double within) {
        return VXMessageBaseCell::measureText(s, ui::Font::systemFont(size), {within, 2000}).height;
    };
    // Adds up title, date, the 200-point picture, digest and the 阅读全文 line with the gaps between
    // them. The date is sent in milliseconds and formatted from seconds, so t + 1,000 becomes
    // 1,700,000,001. No 30 is added, because this row has no stamp.
    const double expected =
        text("珠宝设计大赛报名开始", 18, width - 78) + 10 + 8 +
        text(base::dates::format(base::Date{static_cast<double>((t + 1'000) / 1000)}, "yyyy-MM-dd HH:mm"), 14,
             width - 68) +
        8 + 200 + 8 + text("本周金价走势与招聘动态", 14, width - 68) + 10 + 8 +
        text("阅读全文", 14, width - 82) + 10 + 8 + 20;
    EXPECT_DOUBLE_EQ(VXPublicServiceImgTxtMsgCell::getCellHeight(*rows[1], width), expected);
    EXPECT_DOUBLE_EQ(rows[1]->cellSize.height, expected);
    auto card = std::dynamic_pointer_cast<VXPublicServiceImgTxtMsgCell>(cellAt(*screen, 1));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->titleLabel()->text(), "珠宝设计大赛报名开始");
    // Bound before the list lays its content out, the separator still spans the card.
    EXPECT_DOUBLE_EQ(card->line()->frame().width(), width - 72);

    // A tap opens the article, its escapes kept; an article without an address opens nothing.
    ASSERT_TRUE(driver_.tap(card->container()));
    driver_.settle(1);
    auto web = std::dynamic_pointer_cast<VXPublicServiceWebViewController>(nav_->topViewController());
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->url(), "https://news.example.com/contest?id=%E7%8F%A0");
    nav_->popViewControllerAnimated(false);
    driver_.settle(1);
    // The card is looked up anew after coming back from the page, and the tap goes to its first
    // article, whose address ends in /1.
    header = firstRow();
    ASSERT_NE(header, nullptr);
    ASSERT_TRUE(driver_.tap(header));
    driver_.settle(1);
    web = std::dynamic_pointer_cast<VXPublicServiceWebViewController>(nav_->topViewController());
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->url(), "https://news.example.com/1");
    nav_->popViewControllerAnimated(false);
    driver_.settle(1);
    auto plain = std::dynamic_pointer_cast<VXPublicServiceImgTxtMsgCell>(cellAt(*screen, 2));
    ASSERT_NE(plain, nullptr);
    ASSERT_TRUE(driver_.tap(plain->container()));
    driver_.settle(1);
    // The screen still on top after settling shows that no page was pushed for the article without
    // an address.
    EXPECT_EQ(nav_->topViewController(), screen);
}

}  // namespace
