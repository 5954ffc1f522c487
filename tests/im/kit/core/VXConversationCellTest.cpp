/*
 * Exercises VXConversationCell against a signed-in client: model rows are put into one on-screen
 * cell, and the tests read back its labels, images, frames and the titles it writes into the
 * models. Names reach the cell in two ways, either placed in the kit's caches beforehand or handed
 * over later by a provider that holds each request until a test answers it. After an answer the
 * main queue has to be drained before anything is checked. Since the fixture keeps a single cell
 * for a whole test, successive rows also check that nothing of the previous row stays behind.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "im/client/VXDiscussion.h"
#include "im/client/VXGroup.h"
#include "im/client/VXTextMessage.h"
#include "im/client/VXUserInfo.h"
#include "im/kit/core/VXConversationCell.h"
#include "im/kit/core/VXConversationModel.h"
#include "im/kit/core/VXGroupCache.h"
#include "im/kit/core/VXIM.h"
#include "im/kit/core/VXKitUtility.h"
#include "im/kit/core/VXMessageBubbleTipView.h"
#include "im/kit/core/VXUserInfoCache.h"
#include "platform/base/Queue.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"
#include "tests/im/client/SignedInClient.h"
#include "tests/support/WaitLimits.h"

namespace {

using clienttest::kGroup;
using clienttest::kPeer;
using clienttest::kUser;
using UserCompletion = std::function<void(std::shared_ptr<VXUserInfo>)>;
using GroupCompletion = std::function<void(std::shared_ptr<VXGroup>)>;

// The app's look-ups: every request waits until the test answers it.
struct LaterProvider : VXIMUserInfoDataSource, VXIMGroupInfoDataSource, VXIMGroupUserInfoDataSource {
    // Parks the completion instead of calling it, so a cell can be looked at while its name is
    // still unknown.
    void getUserInfoWithUserId(const std::string& userId, UserCompletion completion) override {
        users.emplace_back(userId, std::move(completion));
    }
    void getUserInfoWithUserId(const std::string& userId, const std::string& groupId,
                               UserCompletion completion) override {
        // The member key joins both ids, as in "69135588@" followed by the group id, so one flat
        // list can be searched by a single string like the other two.
        members.emplace_back(userId + "@" + groupId, std::move(completion));
    }
    void getGroupInfoWithGroupId(const std::string& groupId, GroupCompletion completion) override {
        groups.emplace_back(groupId, std::move(completion));
    }
    // Answers every request for id (or "user@group") with record: a cache miss asks once more
    // besides the loader's own request.
    template <class Requests, class Record>
    static bool answer(Requests& requests, const std::string& id, const Record& record) {
        // The matching completions are collected first and called after the erase, because a
        // completion may lead to a new request, which would append to the very vector being
        // walked.
        std::vector<typename Requests::value_type::second_type> due;
        // Each match is moved out and then erased, so a request is answered once; requests for
        // other ids keep waiting in their order.
        std::erase_if(requests, [&](auto& request) {
            if (request.first != id) return false;
            due.push_back(std::move(request.second));
            return true;
        });
        for (auto& completion : due) completion(record);
        // False means nobody asked for this id, so an ASSERT_TRUE around the call also proves that
        // the cell made the request.
        return !due.empty();
    }
    // Requests not answered yet, in the order they came; tests may clear these lists to forget
    // what is left over.
    std::vector<std::pair<std::string, UserCompletion>> users;
    std::vector<std::pair<std::string, UserCompletion>> members;
    std::vector<std::pair<std::string, GroupCompletion>> groups;
};

// Keeps the models the cell hands to its delegate, so a test can check both how often a gesture
// was reported and for which row.
struct PortraitListener : VXConversationCellDelegate {
    void didTapCellPortrait(const std::shared_ptr<VXConversationModel>& model) override { taps.push_back(model); }
    void didLongPressCellPortrait(const std::shared_ptr<VXConversationModel>& model) override {
        longPresses.push_back(model);
    }
    std::vector<std::shared_ptr<VXConversationModel>> taps, longPresses;
};

// 2020-01-02 10:00 in Shanghai: old enough for the list's date text.
constexpr int64_t kSentMs = 1'577'930'400'000;
// Two distinct colours, so the background alone tells whether a row was drawn as pinned.
const ui::Color kTop = ui::Color::rgb255(230, 240, 250);
const ui::Color kPlain = ui::Color::white();

// Builds a filled-in received row: a peer's text message with a nonzero message id and 3 unread.
// Tests change single fields afterwards, so whatever they leave alone has these values. No
// conversationTitle is set here, which lets tests see when the cell writes one.
std::shared_ptr<VXConversationModel> row(unsigned modelType, unsigned type, std::string targetId) {
    auto model = VXConversationModel::init(modelType, nullptr);
    model->conversationType = type;
    model->targetId = std::move(targetId);
    model->senderUserId = kPeer;
    model->lastestMessageId = 7;
    model->lastestMessage = VXTextMessage::messageWithContent("今天到货的翡翠手镯");
    model->objectName = "VX:TxtMsg";
    model->sentTime = kSentMs;
    model->unreadMessageCount = 3;
    return model;
}

// Expected images are compared as shared pointers, that is by identity, so the checks count on the
// kit returning the same object for the same name.
std::shared_ptr<const ui::Image> kitImage(const std::string& name) {
    return VXKitUtility::imageNamed(name, kVexaroResourceBundle);
}

// Gives each test a signed-in client, the parked look-ups and a cell in a real window, so that
// layout, taps and snapshots work without a table around the cell.
class ConversationCellTest : public clienttest::SignedInClientTest {
  protected:
    void InstallServices() override { groups_.install(server_); }
    void SetUp() override {
        SignedInClientTest::SetUp();
        // A fatal failure in the base SetUp returns from that function only; without this check
        // the sign-in would go on with a half-built fixture.
        if (HasFatalFailure()) return;
        signIn();
        auto& kit = VXIM::sharedVXIM();
        // One provider object serves all three look-up interfaces, and each cast picks the base
        // that the setter expects.
        kit.setUserInfoDataSource(std::static_pointer_cast<VXIMUserInfoDataSource>(provider_));
        kit.setGroupInfoDataSource(std::static_pointer_cast<VXIMGroupInfoDataSource>(provider_));
        kit.setGroupUserInfoDataSource(std::static_pointer_cast<VXIMGroupUserInfoDataSource>(provider_));

        window_ = std::make_shared<ui::Window>();
        screen_ = std::make_shared<ui::ViewController>();
        window_->setRootViewController(screen_);
        window_->makeKeyAndVisible();
        // Built after the providers are registered and the window is visible, so the cell's first
        // look-up already finds the parked provider.
        cell_ = makeCell();
        driver_.settle();
    }
    void TearDown() override {
        // The window is missing when SetUp stopped early. Otherwise the screen is detached and the
        // UI settled before the base class takes the client down.
        if (window_) window_->setRootViewController(nullptr);
        window_.reset();
        driver_.settle();
        SignedInClientTest::TearDown();
    }

    // Stands in for the table: it gives the cell the width of 375 and the height of a list row,
    // the portrait's height plus 21, which the layout test's numbers build on.
    std::shared_ptr<VXConversationCell> makeCell() {
        auto cell = std::make_shared<VXConversationCell>(ui::TableViewCellStyle::Default, "cell");
        const double height = VXIM::sharedVXIM().globalConversationPortraitSize().height + 21;
        cell->setFrame(ui::Rect::make(0, 64, 375, height));
        cell->cellBackgroundColor = kPlain;
        cell->topCellBackgroundColor = kTop;
        cell->setIsShowNotificationNumber(true);
        screen_->view()->addSubview(cell);
        return cell;
    }
    // Fills the cell the way a reuse does and lays it out at once, so frames can be read straight
    // after the call.
    void show(const std::shared_ptr<VXConversationModel>& model) {
        cell_->setDataModel(model);
        cell_->layoutIfNeeded();
    }
    // Runs the main queue until everything posted to it so far (loader answers included) ran.
    void drainMain() {
        // The marker goes to the back of the main queue, so once it has run, all blocks queued
        // before it have run too. Blocks that those blocks post themselves land behind the marker
        // and are not waited for.
        bool reached = false;
        base::mainQueue().async([&reached] { reached = true; });
        ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return reached; }, kqx::testing::kCrossThreadLimit));
    }
    // Puts the name straight into the kit's cache, so a cell filled afterwards shows it at once,
    // with no answer from the provider.
    static void cacheUser(const std::string& id, const std::string& name, std::optional<std::string> portrait = {}) {
        VXUserInfoCache::sharedCache().insertOrUpdateUserInfo(std::make_shared<VXUserInfo>(id, name, portrait), id);
    }
    static void cacheGroup(const std::string& id, const std::string& name) {
        VXGroupCache::shareInstace().insertOrUpdateGroup(
            std::make_shared<VXGroup>(VXGroup::initWithGroupId(id, name, std::nullopt)), id);
    }
    std::string title() const { return cell_->conversationTitle->text(); }
    std::string content() const { return cell_->messageContentLabel->text(); }

    // Shared with the kit as its data source, and kept here so that tests can answer what it has
    // collected.
    std::shared_ptr<LaterProvider> provider_ = std::make_shared<LaterProvider>();
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<ui::ViewController> screen_;
    // The one cell that show() fills again and again within a test.
    std::shared_ptr<VXConversationCell> cell_;
    ui::testing::Driver driver_;
};

// Runs a table of rows through the same cell. The order matters in a useful way: a plain row after
// a pinned or drafted one fails if the cell did not reset its colour, mark or text.
TEST_F(ConversationCellTest, EachKindAndTypeShowsItsTitlePortraitDigestAndMarks) {
    cacheUser(kPeer, "周经理");
    cacheGroup(kGroup, "珠宝设计交流群");
    // The same person gets another name inside the group, so the expected text shows which of the
    // two names the cell took: the member's name stands before a group's digest.
    VXUserInfoCache::sharedCache().insertOrUpdateGroupUserInfo(
        std::make_shared<VXUserInfo>(kPeer, "群里的周", std::nullopt), kPeer, kGroup);

    using Tweak = std::function<void(VXConversationModel&)>;
    // One row and what the cell must show for it. The fields from readMark on have defaults, so an
    // entry spells them out only up to the last one it changes.
    struct Case {
        std::string name;
        unsigned modelType, type;
        std::string targetId;
        Tweak tweak;
        std::string placeholder, title, draftMark, content;
        bool readMark = false;
        // Inputs rather than expectations: the kit's two switches and the cell's own notification
        // flag, all applied before the row is filled.
        bool receipts = true, showUnknown = false, notify = true;
        bool time = true;
    };
    const std::string digest = "今天到货的翡翠手镯";
    const Tweak none = [](VXConversationModel&) {};
    const Tweak draft = [](VXConversationModel& m) { m.draft = "明天下午面谈"; };
    // The read mark needs both halves, the user as sender and the read status; ownSent and
    // peerRead each leave one half out and expect no mark.
    const Tweak ownRead = [](VXConversationModel& m) {
        m.senderUserId = kUser;
        m.sentStatus = VXSentStatusRead;
    };
    // Captures the two lambdas above by reference, which works because they live until the end of
    // the test. The drafted row expects no read mark although its message is the user's own and
    // read.
    const Tweak ownRead_draft = [&](VXConversationModel& m) { ownRead(m), draft(m); };
    const Tweak ownSent = [](VXConversationModel& m) {
        m.senderUserId = kUser;
        m.sentStatus = VXSentStatusSent;
    };
    const Tweak peerRead = [](VXConversationModel& m) { m.sentStatus = VXSentStatusRead; };
    // Clears the id as well as the content, which makes the row one without any message.
    // unknownContent keeps id 7 and drops only the content, and that is what can bring up the tip
    // for unknown messages.
    const Tweak noMessage = [](VXConversationModel& m) {
        m.lastestMessageId = 0;
        m.lastestMessage = nullptr;
    };
    const Tweak unknownContent = [](VXConversationModel& m) { m.lastestMessage = nullptr; };
    const Tweak pinned = [](VXConversationModel& m) { m.isTop = true; };
    const unsigned normal = VXConversationModelTypeNormal, folded = VXConversationModelTypeCollection;
    // Taken from the same localization look-up as the kit's texts, so the expectations hold in
    // whichever language the tests run.
    const std::string tip = VXKitLocalizedString("unknown_message_cell_tip");
    const std::string draftWord = VXKitLocalizedString("Draft");

    // The trailing flags read in order readMark, receipts, showUnknown, notify, time. "do not
    // disturb" ends in true, true, false, false: a read mark with receipts on, unknown messages
    // hidden, notifications off, and the date still shown by default.
    const std::vector<Case> cases = {
        {"private", normal, 1, kPeer, none, "default_portrait_msg", "周经理", "", digest},
        {"private draft", normal, 1, kPeer, ownRead_draft, "default_portrait_msg", "周经理", draftWord, "明天下午面谈"},
        {"own read, receipts on", normal, 1, kPeer, ownRead, "default_portrait_msg", "周经理", "", digest, true},
        {"own read, receipts off", normal, 1, kPeer, ownRead, "default_portrait_msg", "周经理", "", digest, false,
         false},
        {"own sent", normal, 1, kPeer, ownSent, "default_portrait_msg", "周经理", "", digest},
        {"peer's read", normal, 1, kPeer, peerRead, "default_portrait_msg", "周经理", "", digest},
        {"customer service own read", normal, 5, kPeer, ownRead, "default_portrait_msg", "周经理", "", digest, true},
        {"do not disturb", normal, 1, kPeer, ownRead, "default_portrait_msg", "周经理", "", digest, true, true,
         false, false},
        {"pinned", normal, 1, kPeer, pinned, "default_portrait_msg", "周经理", "", digest},
        {"unknown shown", normal, 1, kPeer, unknownContent, "default_portrait_msg", "周经理", "", tip, false, true,
         true},
        {"unknown hidden", normal, 1, kPeer, unknownContent, "default_portrait_msg", "周经理", "", ""},
        {"group", normal, 3, kGroup, none, "default_group_portrait", "珠宝设计交流群", "", "群里的周:" + digest},
        {"group draft", normal, 3, kGroup, draft, "default_group_portrait", "珠宝设计交流群", draftWord,
         "明天下午面谈"},
        {"group without message", normal, 3, kGroup, noMessage, "default_group_portrait", "珠宝设计交流群", "", ""},
        {"discussion unknown", normal, 2, "no-such-discussion", none, "default_discussion_portrait",
         VXKitLocalizedString("DISCUSSION"), "", "", false, true, false, true, false},
        {"chat room", normal, 4, "chatroom-gold", none, "default_portrait", "", "", "", false, true, false, true,
         false},
        {"folded private", folded, 1, kPeer, none, "default_portrait",
         VXKitLocalizedString("conversation_private_collection_title"), "", digest},
        {"folded groups", folded, 3, kGroup, none, "default_collection_portrait",
         VXKitLocalizedString("conversation_group_collection_title"), "", "珠宝设计交流群:" + digest},
        {"folded discussions", folded, 2, "no-such-discussion", none, "default_discussion_collection_portrait",
         VXKitLocalizedString("conversation_discussion_collection_title"), "", digest},
        {"folded customer service", folded, 5, kPeer, none, "portrait_kefu",
         VXKitLocalizedString("conversation_customer_collection_title"), "", digest},
        {"folded system", folded, 6, kPeer, none, "default_portrait",
         VXKitLocalizedString("conversation_systemMessage_collection_title"), "", digest},
        {"folded draft", folded, 3, kGroup, draft, "default_collection_portrait",
         VXKitLocalizedString("conversation_group_collection_title"), draftWord, "明天下午面谈"},
        {"public service unknown", VXConversationModelTypePublicService, 7, "ps-1", none, "default_portrait", "", "",
         digest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& kit = VXIM::sharedVXIM();
        // These switches belong to the shared kit object and outlast a row, so each round sets
        // them again instead of inheriting the previous round's values.
        kit.setEnableReadReceipt(c.receipts);
        kit.setShowUnkownMessage(c.showUnknown);
        cell_->enableNotification = c.notify;
        auto model = row(c.modelType, c.type, c.targetId);
        c.tweak(*model);
        show(model);
        // Only the conversation type is tested here, so the folded discussions row passes through
        // this wait as well, besides the single unknown discussion.
        if (c.type == VXConversationTypeDiscussion) {
            // The discussion's answer comes from the server, through the main queue.
            ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return title() == c.title && content() == c.content; },
                                                       kqx::testing::kCrossThreadLimit));
        }
        EXPECT_EQ(cell_->headerImageView->image(), kitImage(c.placeholder));
        EXPECT_EQ(title(), c.title);
        EXPECT_EQ(cell_->messageTypeLabel->text(), c.draftMark);
        EXPECT_EQ(content(), c.content);
        // The label's colour is checked even when its text is empty: grey for a row without a
        // draft, red for the draft word. A reused cell therefore has to turn the red back.
        EXPECT_EQ(cell_->messageTypeLabel->textColor(),
                  c.draftMark.empty() ? ui::Color::rgb255(140, 140, 140) : ui::Color::rgb255(204, 33, 33));
        EXPECT_EQ(cell_->messageCreatedTimeLabel->text(), c.time ? "2020-01-02" : "");
        EXPECT_EQ(cell_->lastSendMessageStatusView->image() != nullptr, c.readMark);
        if (c.readMark) EXPECT_EQ(cell_->lastSendMessageStatusView->image(), kitImage("message_read_status"));
        // Do not disturb puts its icon where the read mark stood and the mark beside it.
        EXPECT_EQ(cell_->conversationStatusImageView->isHidden(), c.notify);
        // The icon takes the place at the right, so the mark moves 16 points to the left, from 41
        // to 25, whether or not it has an image.
        EXPECT_EQ(cell_->lastSendMessageStatusView->frame().origin.x, c.notify ? 41 : 25);
        EXPECT_EQ(cell_->contentView()->backgroundColor(), model->isTop ? kTop : kPlain);
        // Every kind shows the unread badge, the chat room nothing else.
        ASSERT_NE(cell_->bubbleTipView, nullptr);
        EXPECT_FALSE(cell_->bubbleTipView->isHidden());
        // The badge carries the count of 3 that row() put into the model, as text.
        EXPECT_EQ(cell_->bubbleTipView->bubbleTipText(), "3");
        // The row's title is what the cell shows, wherever it named the row.
        if (!c.title.empty()) EXPECT_EQ(model->conversationTitle, c.title);
    }
}

// Goes the whole way through the server: the discussion is created there first, then the row is
// filled and its name awaited.
TEST_F(ConversationCellTest, AStoredDiscussionShowsItsNameAndTheSenderBeforeTheDigest) {
    std::optional<std::string> discussionId;
    client().createDiscussion(
        "秋季新品讨论", {kPeer},
        [&discussionId](const std::shared_ptr<VXDiscussion>& d) {
            // The id is copied and written on the main queue, the same thread whose run loop polls
            // it below, so the variable needs no lock.
            base::mainQueue().async([&discussionId, id = d->discussionId] { discussionId = id; });
        },
        [](int code) { ADD_FAILURE() << "discussion refused: " << code; });
    ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return discussionId.has_value(); }, kqx::testing::kCrossThreadLimit));
    cacheUser(kPeer, "周经理");

    auto model = row(VXConversationModelTypeNormal, VXConversationTypeDiscussion, *discussionId);
    show(model);
    // Only the title is waited for; the digest is checked right after, so the sender's name has to
    // be in place by the time the title appears.
    ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return title() == "秋季新品讨论"; }, kqx::testing::kCrossThreadLimit));
    EXPECT_EQ(content(), "周经理:今天到货的翡翠手镯");
    // The cell writes the name back into the model too, not just into its label.
    EXPECT_EQ(model->conversationTitle, "秋季新品讨论");
    EXPECT_EQ(cell_->messageCreatedTimeLabel->text(), "2020-01-02");
}

// A reused cell hears the loaders' late answers for the rows it showed before; only the row
// it shows now may take an answer, each checked by the id the row waits for.
TEST_F(ConversationCellTest, ALateAnswerForAnEarlierRowLeavesTheReusedCellsRowAlone) {
    struct Case {
        std::string name;
        unsigned type;
        // Answers the parked request for id, with a record when ok and with a null pointer, which
        // stands for a failed look-up, when not.
        std::function<bool(LaterProvider&, const std::string& id, bool ok)> answer;
    };
    auto user = [](LaterProvider& p, const std::string& id, bool ok) {
        return LaterProvider::answer(p.users, id,
                                     ok ? std::make_shared<VXUserInfo>(id, "名" + id, std::nullopt) : nullptr);
    };
    auto group = [](LaterProvider& p, const std::string& id, bool ok) {
        return LaterProvider::answer(
            p.groups, id, ok ? std::make_shared<VXGroup>(VXGroup::initWithGroupId(id, "名" + id, std::nullopt)) : nullptr);
    };
    // Two kinds of look-up, each once answered and once failed, make four rounds on the same cell.
    for (const Case& c : {Case{"users", VXConversationTypePrivate, user}, Case{"groups", VXConversationTypeGroup, group}}) {
        for (bool ok : {true, false}) {
            SCOPED_TRACE(c.name + (ok ? " answered" : " failed"));
            // Fresh ids each round: an answered look-up stays cached.
            const std::string idA = ok ? "1001" : "1003", idB = ok ? "1002" : "1004";
            auto a = row(VXConversationModelTypeNormal, c.type, idA);
            auto b = row(VXConversationModelTypeNormal, c.type, idB);
            // A known old title in the shown row: it would change if the earlier row's answer, or
            // its failure, were applied to the wrong model.
            b->conversationTitle = "stored";
            // Both rows are asked for before either is answered, so the request for idA is still
            // open when the cell already shows b.
            show(a);
            show(b);
            ASSERT_TRUE(c.answer(*provider_, idA, ok));
            drainMain();
            // The label is still empty because b has no answer yet; the "stored" title of the
            // model is not shown in the meantime.
            EXPECT_EQ(title(), "");
            EXPECT_EQ(b->conversationTitle, "stored");
            // The late answer is dropped altogether: it does not name the earlier model either.
            EXPECT_EQ(a->conversationTitle, std::nullopt);

            ASSERT_TRUE(c.answer(*provider_, idB, ok));
            drainMain();
            // With ok the row for "1002" becomes "名1002" in label and model. A failure for "1004"
            // leaves the label empty and wipes the model's "stored" title.
            EXPECT_EQ(title(), ok ? "名" + idB : "");
            EXPECT_EQ(b->conversationTitle, ok ? std::optional<std::string>("名" + idB) : std::nullopt);
            // Group rows also look up their sender, and those requests are left unanswered here;
            // clearing them lets the next round start with empty lists.
            provider_->users.clear();
            provider_->members.clear();
            provider_->groups.clear();
        }
    }
}

// Discussion answers do not come through the parked provider, so this test calls the cell's
// handler directly with an answer it built itself.
TEST_F(ConversationCellTest, ADiscussionAnswerForAnEarlierRowLeavesTheReusedCellsRowAlone) {
    cacheUser(kPeer, "周经理");
    auto discussionRow = row(VXConversationModelTypeNormal, VXConversationTypeDiscussion, "d-1");
    auto otherDiscussion = row(VXConversationModelTypeNormal, VXConversationTypeDiscussion, "d-2");
    auto peer = row(VXConversationModelTypeNormal, VXConversationTypePrivate, kPeer);
    auto answer = std::make_shared<VXDiscussion>();
    answer->discussionId = "d-1";
    answer->discussionName = "秋季新品讨论";
    // The two rows differ from d-1 in different ways: the first by conversation type, the second
    // by id alone, so comparing only the type would not be enough.
    for (const auto& now : {peer, otherDiscussion}) {
        SCOPED_TRACE(*now->targetId);
        show(now);
        // The title is noted before the call, so the check is that nothing changed, whatever the
        // row happened to show.
        const std::string shown = title();
        // The second argument is the row the answer was asked for, which is no longer the one on
        // screen.
        cell_->setDiscussionData(answer, discussionRow);
        EXPECT_EQ(title(), shown);
        EXPECT_NE(now->conversationTitle, "秋季新品讨论");
    }
    // The row's own answer names it.
    show(discussionRow);
    cell_->setDiscussionData(answer, discussionRow);
    EXPECT_EQ(title(), "秋季新品讨论");
    EXPECT_EQ(content(), "周经理:今天到货的翡翠手镯");
}

// Follows one cell through its look-ups step by step. Later parts build on earlier ones, because
// an answered name stays in the cache for the rest of the test.
TEST_F(ConversationCellTest, NamesArriveThroughTheLoadersAndTheRefreshedCache) {
    // A private row: placeholder and no title until the app answers.
    auto peer = row(VXConversationModelTypeNormal, VXConversationTypePrivate, kPeer);
    show(peer);
    EXPECT_EQ(title(), "");
    EXPECT_EQ(cell_->headerImageView->image(), kitImage("default_portrait_msg"));
    ASSERT_TRUE(LaterProvider::answer(provider_->users, kPeer,
                                      std::make_shared<VXUserInfo>(kPeer, "周经理", std::nullopt)));
    drainMain();
    EXPECT_EQ(title(), "周经理");
    EXPECT_EQ(peer->conversationTitle, "周经理");
    // A private row puts no sender's name before the digest, even once the name is known.
    EXPECT_EQ(content(), "今天到货的翡翠手镯");

    // A group row: the member's name comes before the digest, the group's name in the title;
    // the group's answer asks for the sender as a user.
    auto group = row(VXConversationModelTypeNormal, VXConversationTypeGroup, kGroup);
    // A sender not seen before: the name of kPeer is cached by now, so the cell would have no
    // reason to ask for it.
    group->senderUserId = "69135588";
    show(group);
    EXPECT_EQ(content(), "今天到货的翡翠手镯");
    ASSERT_TRUE(LaterProvider::answer(provider_->members, std::string("69135588@") + kGroup,
                                      std::make_shared<VXUserInfo>("69135588", "群主陈", std::nullopt)));
    drainMain();
    EXPECT_EQ(content(), "群主陈:今天到货的翡翠手镯");
    ASSERT_TRUE(LaterProvider::answer(provider_->groups, kGroup,
                                      std::make_shared<VXGroup>(VXGroup::initWithGroupId(kGroup, "珠宝设计交流群", std::nullopt))));
    drainMain();
    EXPECT_EQ(title(), "珠宝设计交流群");
    // This request must be waiting by now, or the assertion fails. Its answer comes last and
    // replaces the member's name before the digest: "群主陈" gives way to "陈老师".
    ASSERT_TRUE(LaterProvider::answer(provider_->users, "69135588",
                                      std::make_shared<VXUserInfo>("69135588", "陈老师", std::nullopt)));
    drainMain();
    EXPECT_EQ(content(), "陈老师:今天到货的翡翠手镯");

    // A folded groups row keeps its title; the group's answer names the digest, a failure
    // leaves the digest alone.
    const std::string foldedTitle = VXKitLocalizedString("conversation_group_collection_title");
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "group answered" : "group failed");
        // Each round needs a group that has not been looked up yet, so that the cell really asks
        // and the request can be answered or failed.
        const std::string groupId = ok ? "800002" : "800003";
        show(row(VXConversationModelTypeCollection, VXConversationTypeGroup, groupId));
        EXPECT_EQ(content(), "今天到货的翡翠手镯");
        ASSERT_TRUE(LaterProvider::answer(
            provider_->groups, groupId,
            ok ? std::make_shared<VXGroup>(VXGroup::initWithGroupId(groupId, "银饰工坊", std::nullopt)) : nullptr));
        drainMain();
        EXPECT_EQ(title(), foldedTitle);
        EXPECT_EQ(content(), ok ? "银饰工坊:今天到货的翡翠手镯" : "今天到货的翡翠手镯");
        EXPECT_EQ(cell_->headerImageView->image(), kitImage("default_collection_portrait"));
    }

    // A refreshed name: the rows showing that user or group say so, and show it when filled again.
    struct Showing {
        // The row to show, the ids to ask the cell about, and whether it should say that it shows
        // them.
        std::shared_ptr<VXConversationModel> model;
        std::string user, group;
        bool showsUser, showsGroup;
    };
    const auto folded = row(VXConversationModelTypeCollection, VXConversationTypeGroup, kGroup);
    const auto foldedPrivate = row(VXConversationModelTypeCollection, VXConversationTypePrivate, kPeer);
    // A group row shows both its sender and its group, yet denies kPeer and "800002", which are
    // not its own. A folded groups row shows the group its digest names but not the sender, and a
    // folded private row shows neither.
    for (const Showing& s : {Showing{peer, kPeer, kGroup, true, false}, Showing{group, "69135588", kGroup, true, true},
                             Showing{group, kPeer, "800002", false, false}, Showing{folded, kPeer, kGroup, false, true},
                             Showing{foldedPrivate, kPeer, kGroup, false, false}}) {
        SCOPED_TRACE(s.user + " " + s.group);
        show(s.model);
        EXPECT_EQ(cell_->isShowingUser(s.user), s.showsUser);
        EXPECT_EQ(cell_->isShowingGroup(s.group), s.showsGroup);
    }
    VXIM::sharedVXIM().refreshUserInfoCache(std::make_shared<VXUserInfo>(kPeer, "周总监", std::nullopt), kPeer);
    // Filling the same model again is enough to pick up the new name, although the model itself
    // still held "周经理" from the first answer: the cache wins over the stored title.
    show(peer);
    EXPECT_EQ(title(), "周总监");

    // A failed look-up empties the title and the row's title.
    auto stranger = row(VXConversationModelTypeNormal, VXConversationTypePrivate, "1009");
    stranger->conversationTitle = "stored";
    show(stranger);
    // A null record means the app knows no such user.
    ASSERT_TRUE(LaterProvider::answer(provider_->users, "1009", std::shared_ptr<VXUserInfo>()));
    drainMain();
    EXPECT_EQ(title(), "");
    EXPECT_EQ(stranger->conversationTitle, std::nullopt);
    EXPECT_EQ(cell_->headerImageView->image(), kitImage("default_portrait_msg"));
}

TEST_F(ConversationCellTest, TheRowIsLaidOutBesideThePortraitAndItsTapsReachTheList) {
    cacheUser(kPeer, "周经理");
    auto model = row(VXConversationModelTypeNormal, VXConversationTypePrivate, kPeer);
    show(model);
    const ui::Size portrait = VXIM::sharedVXIM().globalConversationPortraitSize();
    // The same sum as in makeCell(); the expected frames below are measured from this height.
    const double height = portrait.height + 21;
    // The portrait's container is as high as the cell less 10 points above and below, which makes
    // it one point higher than the portrait inside it.
    EXPECT_EQ(cell_->headerImageViewBackgroundView->frame(), ui::Rect::make(13, 10, portrait.width, height - 20));
    EXPECT_EQ(cell_->headerImageView->frame(), ui::Rect::make(0, 0, portrait.width, portrait.height));
    EXPECT_EQ(cell_->messageCreatedTimeLabel->frame(), ui::Rect::make(375 - 9 - 100, 11, 100, 30));
    const ui::Rect titleFrame = cell_->conversationTitle->frame();
    EXPECT_EQ(titleFrame.origin.x, 13 + portrait.width + 8);
    EXPECT_EQ(titleFrame.origin.y, 11);
    // The title ends at 261, five points before the time label, which starts at 375 - 9 - 100 =
    // 266.
    EXPECT_EQ(titleFrame.origin.x + titleFrame.size.width, 375 - 9 - 100 - 5);
    const ui::Rect contentFrame = cell_->messageContentLabel->frame();
    // The digest begins where the title ends and stops 10 points above the cell's bottom edge, so
    // the two lines share the height without a gap.
    EXPECT_EQ(contentFrame.origin.y, titleFrame.origin.y + titleFrame.size.height);
    EXPECT_EQ(contentFrame.origin.y + contentFrame.size.height, height - 10);
    EXPECT_LE(contentFrame.size.width, 200);
    EXPECT_EQ(cell_->rightContentView->frame().origin.x, 375 - 5 - 55);
    EXPECT_EQ(cell_->rightContentView->frame().origin.y, height - 30);
    // The badge sits on the portrait's top right corner.
    EXPECT_EQ(cell_->bubbleTipView->superview().get(), cell_->headerImageViewBackgroundView.get());

    // A draft pushes the digest right of the red mark.
    model->draft = "明天下午面谈";
    show(model);
    EXPECT_EQ(cell_->messageContentLabel->frame().origin.x,
              cell_->messageTypeLabel->frame().origin.x + cell_->messageTypeLabel->frame().size.width);
    // Without this the comparison above would also hold for a mark of no width, when nothing had
    // been pushed aside.
    EXPECT_GT(cell_->messageTypeLabel->frame().size.width, 0);
    driver_.snapshot("conversation-cell-draft");

    auto listener = std::make_shared<PortraitListener>();
    cell_->delegate = listener;
    ASSERT_TRUE(driver_.tap(cell_->headerImageView)) << driver_.dump();
    // Has to be fatal, since the next line reads the first element.
    ASSERT_EQ(listener->taps.size(), 1u);
    EXPECT_EQ(listener->taps[0], model);
    ASSERT_TRUE(driver_.longPress(cell_->headerImageView, 1.0));
    EXPECT_EQ(listener->longPresses.size(), 1u);  // once, as it begins

    // The portrait style: a circle, or the kit's corner radius.
    cell_->setHeaderImagePortraitStyle(1);
    // Half the height makes a circle: a 46-point portrait would get a radius of 23.
    EXPECT_EQ(cell_->headerImageView->layer().cornerRadius, portrait.height / 2);
    // The radius is set before the style is applied again, so that style 0 picks up the 6.
    VXIM::sharedVXIM().setPortraitImageViewCornerRadius(6);
    cell_->setHeaderImagePortraitStyle(0);
    EXPECT_EQ(cell_->headerImageView->layer().cornerRadius, 6);
    // A style the cell does not know is kept as given but drawn like style 0, with the kit's
    // corner radius.
    cell_->setHeaderImagePortraitStyle(7);
    EXPECT_EQ(cell_->portraitStyle, 7);
    EXPECT_EQ(cell_->headerImageView->layer().cornerRadius, 6);
}

}  // namespace
