/*
 * Exercises a chat message cell and the model behind it: copying a message record, layout, sending
 * marks, sender names and portraits, and taps. A typical test builds a model with model(), binds
 * it with setDataModel, runs the main queue and then reads the cell's views. Names come from a
 * provider that stores the cell's requests, so a test decides when, on which thread and with what
 * they are answered. The kit object, the user cache and the image loader are shared by the tests
 * in a process, so both fixtures drain the queue and clear the cache when they end. The second
 * fixture adds a signed-in client, which the stored public-service profiles need.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "im/client/VXImageMessage.h"
#include "im/client/VXMessage.h"
#include "im/client/VXPublicServiceProfile.h"
#include "im/client/VXTextMessage.h"
#include "im/client/VXUserInfo.h"
#include "im/kit/conversation/VXContentView.h"
#include "im/kit/conversation/VXCustomServiceMessageModel.h"
#include "im/kit/conversation/VXMessageCell.h"
#include "im/kit/conversation/VXTipLabel.h"
#include "im/kit/core/VXIM.h"
#include "im/kit/core/VXKitUtility.h"
#include "im/kit/core/VXUserInfoCache.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"
#include "sandbox/AccountService.h"
#include "tests/im/client/SignedInClient.h"
#include "tests/im/kit/core/KitFollowTesting.h"
#include "tests/support/WaitLimits.h"

namespace {

using UserCompletion = std::function<void(std::shared_ptr<VXUserInfo>)>;

// The app's side of names and portraits: keeps each request until the test answers it.
struct UserInfoProvider : VXIMUserInfoDataSource, VXIMGroupUserInfoDataSource {
    void getUserInfoWithUserId(const std::string& userId, UserCompletion completion) override {
        // The completion is stored and not called, so binding a cell returns with the name still
        // open. A test that leaves it unanswered sees the cell as it looks while a load is
        // pending.
        userRequests.emplace_back(userId, std::move(completion));
    }
    void getUserInfoWithUserId(const std::string& userId, const std::string& groupId,
                               UserCompletion completion) override {
        // User and group are joined into one key, so a request for 600004 in group 800001 is kept
        // as "600004@800001".
        memberRequests.emplace_back(userId + "@" + groupId, std::move(completion));
    }
    std::vector<std::pair<std::string, UserCompletion>> userRequests;
    std::vector<std::pair<std::string, UserCompletion>> memberRequests;
};

// Notes what the cell reports.
struct MessageCellRecorder : VXMessageCellDelegate {
    void didTapMessageCell(const std::shared_ptr<VXMessageModel>& m) override {
        heard.push_back("body " + id(m));
    }
    void didTapCellPortrait(const std::string& userId) override { heard.push_back("portrait " + userId); }
    void didLongPressCellPortrait(const std::string& userId) override { heard.push_back("held " + userId); }
    void didTapmessageFailedStatusViewForResend(const std::shared_ptr<VXMessageModel>& m) override {
        // Resend, body, portrait and long-press reports share one list, so a single comparison
        // checks their order as well as their content.
        heard.push_back("resend " + id(m));
    }
    static std::string id(const std::shared_ptr<VXMessageModel>& m) {
        // A null model is noted as "-", so a wrong report shows up as a failed comparison and not
        // as a crash.
        return m ? std::to_string(m->messageId) : "-";
    }
    std::vector<std::string> heard;
};

std::shared_ptr<VXUserInfo> user(const std::string& id, std::optional<std::string> name,
                                 std::optional<std::string> portrait) {
    return std::make_shared<VXUserInfo>(id, std::move(name), std::move(portrait));
}

// The defaults describe a received one-to-one message from the peer with id 7. Tests override
// fields with designated initializers, which C++ requires in declaration order, so moving a field
// here breaks callers such as {.type = 3, .sender = ..., .target = ...}.
struct Message {
    unsigned type = 1;
    // 1 is an own message and 2 a received one; the copy test pins VXMessageDirectionReceive to 2.
    unsigned direction = 2;
    std::string sender = clienttest::kPeer;
    std::string target = clienttest::kPeer;
    // User info travelling with the message itself. It may name a different user than sender, and
    // the sender test relies on being able to build that mismatch.
    std::shared_ptr<VXUserInfo> carried;
    int64_t id = 7;
};

std::shared_ptr<VXMessageModel> model(const Message& m) {
    auto content = VXTextMessage::messageWithContent("你好");
    // The carried info hangs on the content, not on the message, and the model shares that content
    // object, so the cell can reach it through the model.
    content->senderUserInfo = m.carried;
    VXMessage message(VXConversationType(m.type), m.target, VXMessageDirection(m.direction), m.id, content);
    message.senderUserId = m.sender;
    // 30 is the status after a successful send, so a model starts with neither a spinner nor a
    // failed mark. Tests that need another state overwrite sentStatus before they bind the model.
    message.sentStatus = 30;
    return VXMessageModel::modelWithMessage(message);
}

// The default height of 100 is built into the expected frames: a content area that starts at 10 is
// 90 high.
std::shared_ptr<VXMessageCell> cellOfWidth(double width, double height = 100) {
    return std::make_shared<VXMessageCell>(ui::Rect::make(0, 0, width, height));
}

void drainMainQueue() {
    // Loader answers and status changes reach the views through the main queue, so a test calls
    // this between causing a change and checking it. Leaving it out is also how a test proves that
    // nothing has changed yet.
    base::RunLoop::main().runUntilIdle();
}

// The cells on their own: the kit's loader answers from a provider the test drives.
class VXMessageCellTest : public ::testing::Test {
  protected:
    void SetUp() override {
        VXIM::sharedVXIM().setUserInfoDataSource(std::static_pointer_cast<VXIMUserInfoDataSource>(provider));
    }
    void TearDown() override {
        // Draining comes first, so that work still queued by this test runs now and not in the
        // middle of the next one, and so that whatever it puts in the cache is cleared two lines
        // below.
        drainMainQueue();
        ui::ImageLoader::shared().cancelAll();
        VXUserInfoCache::sharedCache().clearCache();
    }
    // GoogleTest builds a new fixture object for each test, so the request lists start empty.
    std::shared_ptr<UserInfoProvider> provider = std::make_shared<UserInfoProvider>();
};

TEST_F(VXMessageCellTest, ModelsCopyTheRecordAndStartWithoutDisplayState) {
    auto content = VXTextMessage::messageWithContent("面试时间改到周三");
    // Type 5 is the one that must give the customer-service subclass; the other three must give a
    // plain model.
    for (unsigned type : {1u, 3u, 5u, 7u}) {
        SCOPED_TRACE(type);
        VXMessage message(VXConversationType(type), "t1", VXMessageDirectionReceive, 42, content);
        message.senderUserId = "561207";
        message.receivedStatus = 1;
        message.sentStatus = 30;
        message.receivedTime = 1'000;
        message.sentTime = 900;
        message.extra = "x";
        message.objectName = "VX:TxtMsg";
        auto m = VXMessageModel::modelWithMessage(message);
        EXPECT_EQ(dynamic_cast<VXCustomServiceMessageModel*>(m.get()) != nullptr, type == 5);
        EXPECT_EQ(m->conversationType, type);
        EXPECT_EQ(m->targetId, "t1");
        EXPECT_EQ(m->messageId, 42);
        EXPECT_EQ(m->messageDirection, 2u);
        EXPECT_EQ(m->senderUserId, "561207");
        EXPECT_EQ(m->receivedStatus, 1u);
        EXPECT_EQ(m->sentStatus, 30u);
        EXPECT_EQ(m->receivedTime, 1'000);
        EXPECT_EQ(m->sentTime, 900);
        EXPECT_EQ(m->objectName, "VX:TxtMsg");
        // Comparing the pointers shows that the content is shared and not cloned, so a change to
        // it is seen by the message and by every model made from it.
        EXPECT_EQ(m->content, content);  // the same object
        EXPECT_EQ(m->extra, "x");
        EXPECT_FALSE(m->isDisplayMessageTime);
        EXPECT_FALSE(m->isDisplayNickname);
        EXPECT_EQ(m->userInfo, nullptr);
        EXPECT_EQ(m->cellSize.height, 0);

        // A model made from a model copies the same fields and drops the display state.
        m->isDisplayMessageTime = true;
        m->cellSize = {320, 80};
        m->userInfo = user("561207", "王经理", std::nullopt);
        // The source is now a model, yet the subclass must again follow the conversation type:
        // copying a type 5 model has to give a VXCustomServiceMessageModel, not a sliced base
        // object.
        auto again = VXMessageModel::modelWithMessage(*m);
        EXPECT_EQ(dynamic_cast<VXCustomServiceMessageModel*>(again.get()) != nullptr, type == 5);
        EXPECT_EQ(again->messageId, 42);
        EXPECT_EQ(again->content, content);
        EXPECT_FALSE(again->isDisplayMessageTime);
        EXPECT_EQ(again->userInfo, nullptr);
        EXPECT_EQ(again->cellSize.height, 0);
    }
    // A content the client does not know: no content, the object name kept.
    VXMessage unknown(VXConversationType(1), "t1", VXMessageDirectionReceive, 43, nullptr);
    unknown.objectName = "X:Whatever";
    auto m = VXMessageModel::modelWithMessage(unknown);
    // Code that reads a model's content has to allow for null; objectName is then what still tells
    // the kind of message.
    EXPECT_EQ(m->content, nullptr);
    EXPECT_EQ(m->objectName, "X:Whatever");
}

// The extra text of a received text message is parsed as JSON. A rating is due when robotEva is
// true, a nonzero number or a yes-like text, and sid then becomes the evaluateId. Broken JSON, a
// list in place of an object or a missing extra mean no rating and must not fail.
TEST_F(VXMessageCellTest, ARobotAnswerAsksForARatingUntilRated) {
    struct Case {
        const char* what;
        unsigned type;
        unsigned direction;
        bool text;
        std::optional<std::string> extra;
        bool need;
        // Stays empty whenever no rating is due, even if the extra holds a sid: "text no" carries
        // k4 and still expects no id.
        std::optional<std::string> evaluateId;
    };
    // The first three rows ask for a rating, with "  yes" showing that leading blanks are skipped.
    // The last two carry a valid extra and are refused for another reason: one is an own message,
    // the other an image.
    const std::vector<Case> cases = {
        {"robot answer", 5, 2, true, R"({"robotEva": true, "sid": "k1"})", true, "k1"},
        {"number", 5, 2, true, R"({"robotEva": 1, "sid": "k2"})", true, "k2"},
        {"text yes", 5, 2, true, R"({"robotEva": "  yes", "sid": "k3"})", true, "k3"},
        {"text no", 5, 2, true, R"({"robotEva": "no", "sid": "k4"})", false, std::nullopt},
        {"false", 5, 2, true, R"({"robotEva": false, "sid": "k5"})", false, std::nullopt},
        {"not json", 5, 2, true, "robotEva", false, std::nullopt},
        {"json list", 5, 2, true, "[1]", false, std::nullopt},
        {"no extra", 5, 2, true, std::nullopt, false, std::nullopt},
        {"own", 5, 1, true, R"({"robotEva": true, "sid": "k6"})", false, std::nullopt},
        {"image", 5, 2, false, R"({"robotEva": true, "sid": "k7"})", false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::shared_ptr<VXMessageContent> content;
        if (c.text) {
            auto text = VXTextMessage::messageWithContent("可以试试重新登录");
            text->extra = c.extra;
            content = text;
        } else {
            auto image = std::make_shared<VXImageMessage>();
            image->extra = c.extra;
            content = image;
        }
        VXMessage message(VXConversationType(c.type), "kefu", VXMessageDirection(c.direction), 1, content);
        auto m =
            std::dynamic_pointer_cast<VXCustomServiceMessageModel>(VXMessageModel::modelWithMessage(message));
        // The cast works because each case has type 5; another type would give a plain model and
        // stop the test here.
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->isNeedEvaluate(), c.need);
        EXPECT_EQ(m->evaluateId, c.evaluateId);
        // Called for the cases that never asked as well, so switching the rating off must be
        // harmless when there is none.
        m->disableEvaluate();
        EXPECT_FALSE(m->isNeedEvaluate());
    }
}

// The numbers follow from a 46-wide portrait 10 from the edge, a gap of 12 and a 200-wide content.
// Received: 10 + 46 + 12 = 68. Own at width 320: the portrait is at 320 - 10 - 46 = 264 and the
// content at 264 - 12 - 200 = 52. The status area, 25 square, is 10 further left at 17 and centred
// on the content: 10 + (90 - 25) / 2 = 42.5.
TEST_F(VXMessageCellTest, FramesFollowTheDirectionTheNicknameAndTheTimeStamp) {
    struct Case {
        double width;
        unsigned direction;
        bool nickname;
        bool time;
        ui::Rect portrait;
        ui::Rect content;
        ui::Rect status;  // own messages only
    };
    // Rows 100 high; with a time stamp the message area starts 30 lower and is 30 shorter.
    const std::vector<Case> cases = {
        {320, 2, false, false, ui::Rect::make(10, 10, 46, 46), ui::Rect::make(68, 10, 200, 90), {}},
        {320, 2, true, false, ui::Rect::make(10, 10, 46, 46), ui::Rect::make(68, 30, 200, 70), {}},
        {375, 2, true, true, ui::Rect::make(10, 10, 46, 46), ui::Rect::make(68, 30, 200, 40), {}},
        {320, 1, true, false, ui::Rect::make(264, 10, 46, 46), ui::Rect::make(52, 10, 200, 90),
         ui::Rect::make(17, 42.5, 25, 25)},
        {375, 1, false, true, ui::Rect::make(319, 10, 46, 46), ui::Rect::make(107, 10, 200, 60),
         ui::Rect::make(72, 27.5, 25, 25)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " direction " + std::to_string(c.direction) + " nickname " +
                     std::to_string(c.nickname) + " time " + std::to_string(c.time));
        auto cell = cellOfWidth(c.width);
        auto m = model({.direction = c.direction});
        m->isDisplayNickname = c.nickname;
        m->isDisplayMessageTime = c.time;
        // Gives the stamp a time to format. The checks below ask for some text and not for exact
        // wording, so they do not depend on the time zone or the language.
        m->sentTime = 1'700'000'000'000;
        cell->setDataModel(m);
        drainMainQueue();
        // The portrait, nickname and content frames are relative to this view. That is why a time
        // stamp leaves their y unchanged and takes 30 off the content height, as in 70 - 30 = 40
        // for the third row.
        EXPECT_EQ(cell->baseContentView()->frame(),
                  ui::Rect::make(0, c.time ? 30 : 0, c.width, c.time ? 70 : 100));
        EXPECT_EQ(cell->portraitImageView()->frame(), c.portrait);
        EXPECT_EQ(cell->messageContentView()->frame(), c.content);
        EXPECT_EQ(cell->messageContentViewWidth(), 200);
        // The nickname shows only above a received message that asks for it.
        EXPECT_EQ(cell->nicknameLabel()->isHidden(), !(c.direction == 2 && c.nickname));
        if (c.direction == 2) {
            // Checked for hidden nicknames too: the label keeps its place, and the content moves
            // up to 10 when the name is not shown.
            EXPECT_EQ(cell->nicknameLabel()->frame(), ui::Rect::make(68, 10, 200, 17));
            EXPECT_TRUE(cell->statusContentView()->isHidden());
        } else {
            EXPECT_FALSE(cell->statusContentView()->isHidden());
            EXPECT_EQ(cell->statusContentView()->frame(), c.status);
        }
        if (c.time) {
            // One line 20 high, 10 below the top, centred, as wide as its text plus 10.
            auto label = cell->messageTimeLabel();
            EXPECT_FALSE(label->isHidden());
            EXPECT_FALSE(label->text().empty());
            EXPECT_FALSE(label->dataDetectorEnabled());
            const ui::Rect f = label->frame();
            EXPECT_EQ(f.y(), 10);
            EXPECT_EQ(f.height(), 20);
            // Equal margins on both sides: in a 320-wide cell a label 100 wide would have to start
            // at 110.
            EXPECT_DOUBLE_EQ(f.x() * 2 + f.width(), c.width);
            // The width has no fraction, as rounding up gives, so the text is not cut off by part
            // of a point.
            EXPECT_EQ(f.width(), std::ceil(f.width()));
            EXPECT_GT(f.width(), 10);
        }
        // A concrete cell's final content frame moves the status area with it.
        if (c.direction == 1) {
            // Nothing is called on the cell itself, so it has to notice the frame change of its
            // content view. The new place follows the same rule: x is 150 - 10 - 25 = 115 and y is
            // 10 + (40 - 25) / 2 = 17.5.
            cell->messageContentView()->setFrame(ui::Rect::make(150, 10, 100, 40));
            EXPECT_EQ(cell->statusContentView()->frame(), ui::Rect::make(115, 17.5, 25, 25));
        }
    }
}

TEST_F(VXMessageCellTest, ReusingACellForAMessageWithoutTimeHidesTheStamp) {
    auto cell = cellOfWidth(320);
    auto first = model({});
    first->isDisplayMessageTime = true;
    cell->setDataModel(first);
    ASSERT_FALSE(cell->messageTimeLabel()->isHidden());
    // Binding has to undo the layout of the earlier row, not just hide the label: the message area
    // goes from 30 down and 70 high back to the full 100.
    cell->setDataModel(model({}));
    EXPECT_TRUE(cell->messageTimeLabel()->isHidden());
    EXPECT_EQ(cell->baseContentView()->frame(), ui::Rect::make(0, 0, 320, 100));
}

TEST_F(VXMessageCellTest, TheStatusAreaFollowsTheSendingEvents) {
    struct Step {
        const char* action;
        int64_t messageId;
        unsigned status;  // the model's sentStatus after the step
        // No step expects more than one mark, so each event has to hide the earlier mark as well
        // as show its own.
        bool failed, spinner, read, sent;
    };
    struct Case {
        const char* what;
        bool receipts;
        bool displayReadStatus;
        // Steps run in order on one cell and one model, so each starts from the state the one
        // before left behind.
        std::vector<Step> steps;
    };
    // The statuses seen here are 10 while sending, 20 failed, 30 sent and 50 read. In the third
    // case a success that arrives after the read event must not take 50 back to 30. In the last
    // case the status still moves on to 50 although no mark is drawn.
    const std::vector<Case> cases = {
        {"begin, fail, begin again, success",
         false,
         false,
         {{CONVERSATION_CELL_STATUS_SEND_BEGIN, 7, 10, false, true, false, false},
          {CONVERSATION_CELL_STATUS_SEND_FAILED, 7, 20, true, false, false, false},
          {CONVERSATION_CELL_STATUS_SEND_BEGIN, 7, 10, false, true, false, false},
          {CONVERSATION_CELL_STATUS_SEND_SUCCESS, 7, 30, false, false, false, false},
          // Read receipts off: a read event changes nothing.
          {CONVERSATION_CELL_STATUS_SEND_HASREAD, 7, 30, false, false, false, false}}},
        {"another message's events change nothing",
         true,
         true,
         {{CONVERSATION_CELL_STATUS_SEND_BEGIN, 7, 10, false, true, false, false},
          {CONVERSATION_CELL_STATUS_SEND_FAILED, 8, 10, false, true, false, false},
          {"CONVERSATION_CELL_STATUS_SOMETHING", 7, 10, false, true, false, false},
          {CONVERSATION_CELL_STATUS_SEND_PROGRESS, 7, 10, false, true, false, false}}},
        {"sent, read, then the second success",
         true,
         true,
         {{CONVERSATION_CELL_STATUS_SEND_SUCCESS, 7, 30, false, false, false, true},
          {CONVERSATION_CELL_STATUS_SEND_HASREAD, 7, 50, false, false, true, false},
          {CONVERSATION_CELL_STATUS_SEND_SUCCESS, 7, 50, false, false, true, false}}},
        {"read while the screen shows no read marks",
         true,
         false,
         {{CONVERSATION_CELL_STATUS_SEND_SUCCESS, 7, 30, false, false, false, false},
          {CONVERSATION_CELL_STATUS_SEND_HASREAD, 7, 50, false, false, false, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The setting lives in the shared kit object, so each case sets it anew, before its cell
        // exists.
        VXIM::sharedVXIM().setEnableReadReceipt(c.receipts);
        auto cell = cellOfWidth(320);
        auto m = model({.direction = 1, .sender = clienttest::kUser});
        m->sentStatus = 10;
        cell->setDataModel(m);
        cell->setIsDisplayReadStatus(c.displayReadStatus);
        drainMainQueue();
        for (const Step& s : c.steps) {
            SCOPED_TRACE(s.action);
            // The event carries a message id and no reference to the cell. The cell compares the
            // id with its own model, which is why the event for message 8 leaves message 7
            // sending.
            VXPostMessageCellNotification(s.messageId, s.action, 40);
            drainMainQueue();
            EXPECT_EQ(m->sentStatus, s.status);
            EXPECT_EQ(!cell->messageFailedStatusView()->isHidden(), s.failed);
            EXPECT_EQ(!cell->messageActivityIndicatorView()->isHidden(), s.spinner);
            // Hidden and animating are checked apart, since a spinner could be hidden and still be
            // running.
            EXPECT_EQ(cell->messageActivityIndicatorView()->isAnimating(), s.spinner);
            EXPECT_EQ(!cell->messageHasReadStatusView()->isHidden(), s.read);
            EXPECT_EQ(!cell->messageSendSuccessStatusView()->isHidden(), s.sent);
            if (s.read) {
                // The 10 x 10 area sits at the content's left, level with its bottom.
                const ui::Rect content = cell->messageContentView()->frame();
                // With the content at (52, 10) and 200 x 90, the area lands at x 52 - 25 = 27 and
                // y 90 - 3 = 87.
                EXPECT_EQ(cell->statusContentView()->frame(),
                          ui::Rect::make(content.x() - 25, content.height() - 3, 10, 10));
            }
        }
    }
}

// The client marks every message a read receipt covers as read, with read marks off as well:
// such a row shows no mark, whatever the row the cell showed before, so no stale failed mark
// offers to resend a delivered message. An update queued for the earlier row stays with it.
TEST_F(VXMessageCellTest, AReusedCellKeepsNoMarkOfItsEarlierRow) {
    struct Binding {
        int64_t id;
        unsigned status;
        bool failed, spinner;
    };
    // Read rows come once after a spinner and once straight after a failed mark, so both kinds of
    // leftover have to be cleared by a row that sets no mark itself.
    const std::vector<Binding> bindings = {
        {1, 20, true, false}, {2, 10, false, true},  {3, 50, false, false},
        {4, 20, true, false}, {5, 50, false, false},
    };
    VXIM::sharedVXIM().setEnableReadReceipt(false);
    // In the first pass the queue runs after each binding. In the second, five models are bound
    // before it runs, so work queued for rows 1 to 4 comes due while the cell shows row 5 and must
    // not touch its marks.
    for (bool eachShown : {true, false}) {
        SCOPED_TRACE(eachShown ? "each binding shown" : "all bound in one pass");
        auto cell = cellOfWidth(320);
        auto expectMarks = [&](const Binding& b) {
            SCOPED_TRACE(b.id);
            // The area itself stays visible for an own message even when all four marks in it are
            // hidden.
            EXPECT_FALSE(cell->statusContentView()->isHidden());
            EXPECT_EQ(!cell->messageFailedStatusView()->isHidden(), b.failed);
            EXPECT_EQ(!cell->messageActivityIndicatorView()->isHidden(), b.spinner);
            EXPECT_EQ(cell->messageActivityIndicatorView()->isAnimating(), b.spinner);
            EXPECT_TRUE(cell->messageHasReadStatusView()->isHidden());
            EXPECT_TRUE(cell->messageSendSuccessStatusView()->isHidden());
        };
        for (const Binding& b : bindings) {
            auto m = model({.direction = 1, .sender = clienttest::kUser, .id = b.id});
            m->sentStatus = b.status;
            cell->setDataModel(m);
            if (!eachShown) continue;
            drainMainQueue();
            expectMarks(b);
        }
        drainMainQueue();
        expectMarks(bindings.back());
    }
}

TEST_F(VXMessageCellTest, AReceivedMessageHasNoStatusAreaAndTheSpinnerMayBeDropped) {
    auto cell = cellOfWidth(320);
    auto received = model({});
    // A status of 10 would start the spinner on an own message; on a received one it must have no
    // visible effect.
    received->sentStatus = 10;
    cell->setDataModel(received);
    drainMainQueue();
    EXPECT_TRUE(cell->statusContentView()->isHidden());

    // A cell without a spinner skips the spinner's steps.
    cell->setMessageActivityIndicatorView(nullptr);
    auto own = model({.direction = 1, .sender = clienttest::kUser});
    // Binding in the sending state and then failing takes the cell through both starting and
    // stopping the spinner, each with a null view.
    own->sentStatus = 10;
    cell->setDataModel(own);
    VXPostMessageCellNotification(7, CONVERSATION_CELL_STATUS_SEND_FAILED);
    drainMainQueue();
    EXPECT_FALSE(cell->messageFailedStatusView()->isHidden());
}

// The loader may answer on any thread, but views and models belong to the main one. The answer has
// to be passed over to the main queue and compared there with the sender shown at that moment,
// since the cell may have been rebound meanwhile.
TEST_F(VXMessageCellTest,
       ALoaderAnswerFromAnotherThreadLandsOnlyWhenTheMainLoopRunsAndOnlyForTheShownSender) {
    auto cell = cellOfWidth(320);
    auto first = model({.sender = "600001"});
    cell->setDataModel(first);
    // The cell moves on to another sender before the first answer arrives.
    auto second = model({.sender = "600002"});
    cell->setDataModel(second);
    ASSERT_FALSE(provider->userRequests.empty());

    std::thread answers([&] {
        for (auto& [id, answer] : provider->userRequests) {
            answer(id == "600001" ? user("600001", "早先的人", "http://127.0.0.1:9/a.png")
                                  : user("600002", "陈师傅", "http://127.0.0.1:9/b.png"));
        }
    });
    // Joining before the checks means the answers have been given, so an unchanged view is due to
    // the main loop not having run and not to timing.
    answers.join();
    // Neither the model nor the views changed on the loader's thread.
    EXPECT_EQ(second->userInfo, nullptr);
    EXPECT_EQ(cell->nicknameLabel()->text(), "");

    drainMainQueue();
    ASSERT_NE(second->userInfo, nullptr);
    EXPECT_EQ(second->userInfo->storedName(), "陈师傅");
    EXPECT_EQ(cell->nicknameLabel()->text(), "陈师傅");
    EXPECT_EQ(cell->portraitImageURL(), "http://127.0.0.1:9/b.png");
    // The late answer for 600001 is dropped whole: the model that has left the cell does not
    // receive it either.
    EXPECT_EQ(first->userInfo, nullptr);
}

TEST_F(VXMessageCellTest, AGroupMemberNameLandsOnTheMainQueueForTheCellsGroupOnly) {
    VXIM::sharedVXIM().setGroupUserInfoDataSource(
        std::static_pointer_cast<VXIMGroupUserInfoDataSource>(provider));
    auto cell = cellOfWidth(320);
    auto inGroup = model({.type = 3, .sender = "600004", .target = "800001"});
    cell->setDataModel(inGroup);
    ASSERT_FALSE(provider->memberRequests.empty());
    // A member answer also comes from another thread, so the name must not show until the queue is
    // drained.
    std::thread answers([&] {
        for (auto& request : provider->memberRequests)
            request.second(user("600004", "群名片·周", std::nullopt));
    });
    answers.join();
    EXPECT_EQ(cell->nicknameLabel()->text(), "");
    drainMainQueue();
    EXPECT_EQ(cell->nicknameLabel()->text(), "群名片·周");
    EXPECT_EQ(inGroup->userInfo->storedName(), "群名片·周");

    // The same member's name in another group does not reach a cell showing this group.
    provider->memberRequests.clear();
    // With the cache emptied, no earlier name can fill in, and the binding below has to ask the
    // provider.
    VXUserInfoCache::sharedCache().clearCache();
    auto other = model({.type = 3, .sender = "600005", .target = "800002"});
    cell->setDataModel(other);
    ASSERT_FALSE(provider->memberRequests.empty());
    // Moving the requests out keeps those for group 800002 apart from the ones the next binding
    // makes for 800001.
    auto late = std::move(provider->memberRequests);
    // Same sender, other group: a check of the user id alone would let the late name through, so
    // the group id has to match as well.
    cell->setDataModel(model({.type = 3, .sender = "600005", .target = "800001"}));
    for (auto& request : late) request.second(user("600005", "别的群里的名字", std::nullopt));
    drainMainQueue();
    EXPECT_NE(cell->nicknameLabel()->text(), "别的群里的名字");
}

// A null user is a valid answer and means that the load failed. It must neither crash nor leave
// the sender half filled in.
TEST_F(VXMessageCellTest, AFailedLoadShowsThePlaceholderAndNoName) {
    auto cell = cellOfWidth(320);
    auto m = model({.sender = "600003"});
    cell->setDataModel(m);
    ASSERT_FALSE(provider->userRequests.empty());
    for (auto& request : provider->userRequests) request.second(nullptr);
    drainMainQueue();
    EXPECT_EQ(cell->nicknameLabel()->text(), "");
    EXPECT_EQ(cell->portraitImageURL(), "");
    EXPECT_EQ(cell->portraitPlaceholderName(), "default_portrait_msg");
}

TEST_F(VXMessageCellTest, PortraitAndFailedMarkTapsReachTheDelegate) {
    auto window = std::make_shared<ui::Window>();
    window->makeKeyAndVisible();
    auto cell = cellOfWidth(320);
    // The driver's taps go through a window, so the cell has to be in a visible one before it can
    // be touched.
    window->addSubview(cell);
    auto delegate = std::make_shared<MessageCellRecorder>();
    cell->setDelegate(delegate);
    auto m = model({.direction = 1, .sender = clienttest::kUser});
    // Status 20 makes the failed mark visible, which it must be to be tapped.
    m->sentStatus = 20;
    cell->setDataModel(m);
    ui::testing::Driver driver;
    driver.settle();
    ASSERT_TRUE(driver.tap(cell->portraitImageView()));
    ASSERT_TRUE(driver.tap(cell->messageFailedStatusView()));
    // A long press is no tap as well.
    ASSERT_TRUE(driver.longPress(cell->portraitImageView(), 1.0));
    // The order is that of the gestures, and a second "portrait" entry would mean that the long
    // press had also counted as a tap. The body was not touched, so no "body" entry appears.
    EXPECT_EQ(delegate->heard, (std::vector<std::string>{"portrait 238514", "resend 7", "held 238514"}));
    // Without a delegate nothing is sent and nothing breaks.
    delegate.reset();
    // The cell was not told that its delegate is gone; the test merely dropped its own pointer.
    // The cell must therefore not keep the delegate alive and has to check for it before
    // reporting.
    EXPECT_TRUE(driver.tap(cell->portraitImageView()));
}

// The sender's name and portrait, over the conversation types, with the signed-in client's
// stored public-service profiles.
class VXMessageCellSenderTest : public clienttest::SignedInClientTest {
  protected:
    void InstallServices() override {
        accounts_.addDemoData();
        accounts_.install(server_);
    }
    void SetUp() override {
        SignedInClientTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // signIn would run on a client that was not set up.
        if (HasFatalFailure()) return;
        signIn();
        auto& im = VXIM::sharedVXIM();
        im.setUserInfoDataSource(std::static_pointer_cast<VXIMUserInfoDataSource>(provider));
    }
    void TearDown() override {
        // The kit's leftovers are cleared before the base fixture ends its part, so queued work
        // still runs while the client it may use is there.
        drainMainQueue();
        ui::ImageLoader::shared().cancelAll();
        VXUserInfoCache::sharedCache().clearCache();
        SignedInClientTest::TearDown();
    }
    sandbox::AccountService accounts_;
    std::shared_ptr<UserInfoProvider> provider = std::make_shared<UserInfoProvider>();
};

// Letters group the rows by rule: a is carried info, b customer service, c public services, d
// groups and e the rest. Names, URLs and placeholders are checked straight after binding, without
// draining the queue, so whatever is already known has to show at once.
TEST_F(VXMessageCellSenderTest, TheSenderComesFromItsOwnCarriedInfoTheProfileOrTheLoader) {
    // A followed service's profile is in the store.
    ASSERT_NO_FATAL_FAILURE(kittest::followPublicService(7, "kqx-news"));
    // The expected name and portrait are read from the stored profile, so the row does not depend
    // on the wording of the demo data.
    const auto profile = client().getPublicServiceProfile(7, "kqx-news");
    ASSERT_NE(profile, nullptr);

    auto& cache = VXUserInfoCache::sharedCache();
    cache.insertOrUpdateUserInfo(user("561207", "王经理", "http://127.0.0.1:9/561207.png"), "561207");
    cache.insertOrUpdateUserInfo(user("561208", "李主管", "http://127.0.0.1:9/561208.png"), "561208");
    // This member entry has a name but no portrait. The group row for 561208 therefore shows the
    // name from here and the portrait from the user entry above, which proves that the two are
    // looked up separately.
    cache.insertOrUpdateGroupUserInfo(user("561208", "群里的李", std::nullopt), "561208", "800001");
    // Has the same id as the default sender but another name and portrait than the cache, so the
    // result tells which source was used.
    const auto carried = user("561207", "卡片上的王", "http://127.0.0.1:9/carried.png");
    // The id differs from the sender's, so this info must be passed over and the cached 561207
    // shown instead.
    const auto stranger = user("999999", "冒名的人", "http://127.0.0.1:9/stranger.png");

    struct Case {
        const char* what;
        Message message;
        bool groupSource;  // the app gives group members' names
        std::string placeholder;
        std::string name;
        std::string url;
    };
    const std::string none;
    // When the app supplies member names, carried info in a group is skipped: the same message
    // shows the carried name without a group source and the cached one with it. The service
    // placeholder belongs to received customer-service messages; an own one there uses the
    // default.
    const std::vector<Case> cases = {
        {"a: carried",
         {.carried = carried},
         false,
         "default_portrait_msg",
         "卡片上的王",
         "http://127.0.0.1:9/carried.png"},
        {"a: customer service carried",
         {.type = 5, .target = "kefu", .carried = carried},
         false,
         "portrait_kefu",
         "卡片上的王",
         "http://127.0.0.1:9/carried.png"},
        {"a: another user's carried info is ignored",
         {.carried = stranger},
         false,
         "default_portrait_msg",
         "王经理",
         "http://127.0.0.1:9/561207.png"},
        {"b: customer service unknown",
         {.type = 5, .sender = "kefu-1", .target = "kefu"},
         false,
         "portrait_kefu",
         none,
         none},
        {"b: own in customer service",
         {.type = 5, .direction = 1, .target = "kefu"},
         false,
         "default_portrait_msg",
         "王经理",
         "http://127.0.0.1:9/561207.png"},
        {"c: profile",
         {.type = 7, .sender = "kqx-news", .target = "kqx-news"},
         false,
         "default_portrait_msg",
         *profile->name,
         profile->portraitUrl.value_or("")},
        {"c: no profile",
         {.type = 8, .sender = "no-such", .target = "no-such"},
         false,
         "default_portrait_msg",
         none,
         none},
        {"d: carried without member names",
         {.type = 3, .target = "800001", .carried = carried},
         false,
         "default_portrait_msg",
         "卡片上的王",
         "http://127.0.0.1:9/carried.png"},
        {"d: the app's member names win",
         {.type = 3, .target = "800001", .carried = carried},
         true,
         "default_portrait_msg",
         "王经理",
         "http://127.0.0.1:9/561207.png"},
        {"d: another user's carried info is ignored",
         {.type = 3, .target = "800001", .carried = stranger},
         false,
         "default_portrait_msg",
         "王经理",
         "http://127.0.0.1:9/561207.png"},
        {"d: member name, own portrait",
         {.type = 3, .sender = "561208", .target = "800001"},
         true,
         "default_portrait_msg",
         "群里的李",
         "http://127.0.0.1:9/561208.png"},
        {"e: cached",
         {.type = 2, .target = "d1"},
         false,
         "default_portrait_msg",
         "王经理",
         "http://127.0.0.1:9/561207.png"},
        {"e: unknown", {.sender = "600009"}, false, "default_portrait_msg", none, none},
    };
    // One reused cell: each binding shows its own sender, never the earlier one's.
    auto cell = cellOfWidth(320);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set for each row because the source is shared state; null switches member names off
        // again after a row that used them.
        VXIM::sharedVXIM().setGroupUserInfoDataSource(
            c.groupSource ? std::static_pointer_cast<VXIMGroupUserInfoDataSource>(provider) : nullptr);
        auto m = model(c.message);
        cell->setDataModel(m);
        EXPECT_EQ(cell->portraitPlaceholderName(), c.placeholder);
        EXPECT_EQ(cell->nicknameLabel()->text(), c.name);
        EXPECT_EQ(cell->portraitImageURL(), c.url);
        // The picture itself is compared only where there is no URL. With a URL a load has been
        // started, and what the view holds meanwhile is not fixed here.
        if (c.url.empty()) {
            EXPECT_EQ(cell->portraitImageView()->image(),
                      VXKitUtility::imageNamed(c.placeholder, "Vexaro.bundle"));
        }
    }
    // And in the other order: after a service placeholder and a profile, a plain unknown sender.
    for (const Case* c : {&cases[3], &cases[5], &cases[12]}) {
        SCOPED_TRACE(std::string("again ") + c->what);
        // Rows 3, 5 and 12 leave first a service placeholder and then a profile's name and
        // portrait on the cell, and the unknown sender at the end has nothing of its own to cover
        // them with. Adding or moving rows in the table changes which cases these indexes pick.
        cell->setDataModel(model(c->message));
        EXPECT_EQ(cell->portraitPlaceholderName(), c->placeholder);
        EXPECT_EQ(cell->nicknameLabel()->text(), c->name);
        EXPECT_EQ(cell->portraitImageURL(), c->url);
    }
}

}  // namespace
