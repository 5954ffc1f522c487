/*
 * Sends messages through an open private conversation screen and checks what the list, the cell
 * notices, the overridable hooks and the client's store hold afterwards. A test usually notes the
 * id of the last row, sends, and waits for a last row with another id, whose model is then watched
 * as its status changes. Outcomes reach the hooks on the reporting thread, so those are polled
 * with waitFor. Failed rows and the second success notice are held back 0.3 s and need base::Clock
 * moved by hand. A refusal code put into messages_ has to be set before the send it is meant to
 * hit.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "im/client/VXImageMessage.h"
#include "im/client/VXInformationNotificationMessage.h"
#include "im/client/VXMessage.h"
#include "im/client/VXMessageAdapters.h"
#include "im/client/VXTextMessage.h"
#include "im/client/VXVoiceMessage.h"
#include "im/kit/conversation/VXConversationViewController.h"
#include "im/kit/conversation/VXTextView.h"
#include "im/kit/core/VXKitUtility.h"
#include "platform/ui/Image.h"
#include "tests/im/kit/conversation/ConversationScreenFixture.h"

namespace {

using clienttest::kPeer;
using conversationtest::CellNotices;

// A screen that notes what its hooks were told, refuses voice contents and, when asked, keeps
// its own sent messages out of the list or uploads pictures itself.
class HookedSendingScreen : public VXConversationViewController {
  public:
    // The refusal goes by the content's class, so texts and pictures pass through the same screen
    // untouched. A null return ends the send before anything is stored or reported, which the veto
    // test counts on.
    std::shared_ptr<VXMessageContent> willSendMessage(
        const std::shared_ptr<VXMessageContent>& content) override {
        if (isExactly<VXVoiceMessage>(content)) return nullptr;
        return content;
    }
    // A null return only keeps the row out of the list; the send itself goes on. && binds tighter
    // than the conditional, so null comes back just for an outgoing message while hiding is on,
    // and received ones are still listed.
    std::shared_ptr<VXMessage> willAppendAndDisplayMessage(
        const std::shared_ptr<VXMessage>& message) override {
        return hideOwnMessages && message->messageDirection == VXMessageDirectionSend ? nullptr : message;
    }
    // Runs on the thread that reported the outcome while the test polls from its own, hence the
    // lock around the append.
    void didSendMessage(int64_t status, const std::shared_ptr<VXMessageContent>& content) override {
        std::lock_guard lock(mutex_);
        outcomes_.push_back({status, content});
    }
    void uploadImage(const std::shared_ptr<VXMessage>& message,
                     const std::shared_ptr<VXUploadImageStatusListener>& listener) override {
        // Without an upload of its own the screen falls back to the base class, whose handling the
        // tests expect to end in status -1. The early return keeps the listener from being told
        // twice.
        if (!uploadsItself) {
            VXConversationViewController::uploadImage(message, listener);
            return;
        }
        // Noted before the listener is called: success lets the message go out, and the test reads
        // the id after that.
        uploadedMessageId = message ? message->messageId : 0;
        // One progress report and then success, so the test can ask for exactly one progress
        // notice, with the value 50.
        listener->updateBlock(50);
        listener->successBlock("https://img.example.test/own/upload.jpg");
    }
    void saveNewPhotoToLocalSystemAfterSendingSuccess(
        const std::shared_ptr<const ui::Image>& image) override {
        std::lock_guard lock(mutex_);
        savedPhotos_.push_back(image);
    }

    struct Outcome {
        int64_t status;
        std::shared_ptr<VXMessageContent> content;
    };
    // Hands out a copy made under the lock. A reference would outlive the lock and could be read
    // while the reporting thread appends.
    std::vector<Outcome> outcomes() const {
        std::lock_guard lock(mutex_);
        return outcomes_;
    }
    std::vector<std::shared_ptr<const ui::Image>> savedPhotos() const {
        std::lock_guard lock(mutex_);
        return savedPhotos_;
    }

    // The two flags are not under the mutex; the tests change them only between sends.
    bool hideOwnMessages = false;
    bool uploadsItself = false;
    // Atomic, so the test can read it without the mutex whichever thread the upload hook runs on.
    std::atomic<int64_t> uploadedMessageId{0};

  private:
    // Mutable, because the const readers have to lock it too.
    mutable std::mutex mutex_;
    std::vector<Outcome> outcomes_;
    std::vector<std::shared_ptr<const ui::Image>> savedPhotos_;
};

class ConversationSendingTest : public conversationtest::ConversationScreenFixture {
  protected:
    // Every test here uses the private conversation with kPeer, so row ids and stored counts can
    // be asked for by that pair.
    std::shared_ptr<HookedSendingScreen> openHooked() {
        return open<HookedSendingScreen>(VXConversationTypePrivate, kPeer);
    }
    // The last row, once one with another id than before has come.
    std::shared_ptr<VXMessageModel> waitForNewLastRow(const VXConversationViewController& screen,
                                                      int64_t before) {
        std::shared_ptr<VXMessageModel> last;
        // The repository is looked up again on each poll. An empty list gives null and keeps the
        // wait going, and the row is told apart by id rather than by count, so a resend that
        // removes one row and adds another is noticed too.
        waitFor([&] {
            const auto& rows = screen.conversationDataRepository();
            last = rows.empty() ? nullptr : rows.back();
            return last && last->messageId != before;
        });
        return last;
    }
    // Returns 0 for an empty list, which pairs with waitForNewLastRow: the first row with a
    // different id then counts as new.
    static int64_t lastId(const VXConversationViewController& screen) {
        const auto& rows = screen.conversationDataRepository();
        return rows.empty() ? 0 : rows.back()->messageId;
    }
    // A picture with a colour one can find again after a JPEG round trip.
    static std::shared_ptr<const ui::Image> orangePicture() {
        // One flat colour leaves no edges for the JPEG compression to smear, so the pixel read
        // back in the middle stays close to these values.
        return ui::Image::withColor(ui::Color::rgb255(240, 120, 20), ui::Size{64, 48});
    }

    // A member of the fixture, so it exists before a test body opens its screen or sends anything.
    CellNotices notices_;
};

TEST_F(ConversationSendingTest, ReturnInTheTappedInputBarSendsTheTypedTextWhichTurnsSentTwiceToldAndStored) {
    auto screen = openHooked();
    const int64_t before = lastId(*screen);
    auto input = screen->chatSessionInputBarControl()->inputTextView();
    // typeText names no target, so the tap has to make the input the first responder before the
    // typing starts.
    ASSERT_TRUE(driver_.tap(input));
    ASSERT_TRUE(input->isFirstResponder());
    // The line feed acts as the return key: it sends the text and is not part of it, as the
    // comparison with the row's content below shows.
    driver_.typeText("您好, ring 18K\n");
    EXPECT_EQ(input->text(), "");

    auto row = waitForNewLastRow(*screen, before);
    ASSERT_NE(row, nullptr);
    auto text = std::dynamic_pointer_cast<VXTextMessage>(row->content);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->content.value_or(""), "您好, ring 18K");
    EXPECT_EQ(row->messageDirection, VXMessageDirectionSend);
    // The row keeps its model object while the status changes, so the pointer fetched earlier can
    // be watched here.
    ASSERT_TRUE(waitFor([&] { return row->sentStatus == VXSentStatusSent; }));
    EXPECT_EQ(row->sentTime, client().getMessageSendTime(row->messageId));
    EXPECT_GT(row->sentTime, 0);
    ASSERT_TRUE(
        waitFor([&] { return !notices_.of(row->messageId, CONVERSATION_CELL_STATUS_SEND_SUCCESS).empty(); }));
    EXPECT_EQ(notices_.of(row->messageId, CONVERSATION_CELL_STATUS_SEND_SUCCESS).size(), 1u);
    // The second notice is due 0.3 s after the first. Up to this step exactly one may exist, and
    // the difference of the uptimes, checked to 1e-6, leaves no room for the clock moving by
    // anything else in between.
    base::Clock::advance(0.3);
    driver_.settle(0);
    const auto told = notices_.of(row->messageId, CONVERSATION_CELL_STATUS_SEND_SUCCESS);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_NEAR(told[1].uptime - told[0].uptime, 0.3, 1e-6);
    EXPECT_TRUE(notices_.of(row->messageId, CONVERSATION_CELL_STATUS_SEND_BEGIN).empty());
    // The hook hears on the thread that reported the outcome, which may come after the notice.
    ASSERT_TRUE(waitFor([&] { return screen->outcomes().size() == 1; }));
    const auto outcomes = screen->outcomes();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].status, 0);
    auto stored = client().getMessage(row->messageId);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->sentStatus, VXSentStatusSent);
}

TEST_F(ConversationSendingTest, AServerRefusalTurnsTheRowFailedLateAndTheListedCodesAddAStoredTip) {
    struct Case {
        uint16_t code;
        std::string tipKey;  // empty: no tip
    };
    // The first seven codes have a tip, the last two have none. The latter show that a refusal
    // alone is not enough to add a row.
    const std::vector<Case> cases = {{405, "Message rejected"},
                                     {21406, "NOT_IN_DISCUSSION"},
                                     {22406, "NOT_IN_GROUP"},
                                     {22408, "FORBIDDEN_IN_GROUP"},
                                     {23406, "NOT_IN_CHATROOM"},
                                     {23408, "ForbiddenInChatRoom"},
                                     {23409, "KickedFromChatRoom"},
                                     {22405, ""},
                                     {30003, ""}};
    auto screen = openHooked();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Set before the send, since the refusal has to be in place when the message reaches the
        // server.
        messages_.setPublishRefusal(c.code);
        // One screen serves all the cases and its outcomes pile up, so a new one is recognised by
        // the count growing.
        const size_t outcomesBefore = screen->outcomes().size();
        const int64_t before = lastId(*screen);
        screen->sendMessage(VXTextMessage::messageWithContent("第" + std::to_string(c.code) + "次"),
                            std::nullopt);
        auto row = waitForNewLastRow(*screen, before);
        ASSERT_NE(row, nullptr);
        ASSERT_TRUE(waitFor([&] { return screen->outcomes().size() > outcomesBefore; }));
        EXPECT_EQ(screen->outcomes().back().status, c.code);
        // Queued work runs but the clock stays put, so the row must still be sending although the
        // hook has already heard of the refusal.
        driver_.settle(0);
        // Failed only 0.3 s after the report.
        EXPECT_EQ(row->sentStatus, VXSentStatusSending);
        EXPECT_TRUE(notices_.of(row->messageId, CONVERSATION_CELL_STATUS_SEND_FAILED).empty());
        base::Clock::advance(0.3);
        driver_.settle(0);
        EXPECT_EQ(row->sentStatus, VXSentStatusFailed);
        EXPECT_EQ(notices_.of(row->messageId, CONVERSATION_CELL_STATUS_SEND_FAILED).size(), 1u);

        const auto& rows = screen->conversationDataRepository();
        // Without a tip the failed row itself has to stay last.
        if (c.tipKey.empty()) {
            EXPECT_EQ(rows.back()->messageId, row->messageId);
            continue;
        }
        // The tip is stored after the hook heard of the failure and shows below the failed row
        // (even when the refusal beat the row to the main queue).
        ASSERT_TRUE(waitFor([&] {
            // The clock moves on each poll, so work that is queued with a delay during the wait
            // also becomes due. The reference rows shows the live list, so the tip appears in it.
            base::Clock::advance(0.3);
            return rows.back()->messageId != row->messageId;
        }));
        ASSERT_GE(rows.size(), 2u);
        EXPECT_EQ(rows[rows.size() - 2]->messageId, row->messageId);
        auto tip = std::dynamic_pointer_cast<VXInformationNotificationMessage>(rows.back()->content);
        ASSERT_NE(tip, nullptr);
        // The first check alone would also pass if the lookup merely handed the key back, so the
        // second demands a text that differs from the key.
        EXPECT_EQ(tip->message.value_or(""), VXKitLocalizedString(c.tipKey));
        EXPECT_NE(tip->message.value_or(""), c.tipKey);
        auto stored = client().getMessage(rows.back()->messageId);
        ASSERT_NE(stored, nullptr);
        // The tip is stored as an own message already sent, although it was the failed message
        // that the user wrote.
        EXPECT_EQ(stored->messageDirection, VXMessageDirectionSend);
        EXPECT_EQ(stored->sentStatus, VXSentStatusSent);
    }
}

TEST_F(ConversationSendingTest, HooksVetoContentsAndRowsWhileOutcomesStillReachTheHooksAndTheStore) {
    auto screen = openHooked();
    const size_t rowsBefore = screen->conversationDataRepository().size();
    // The subclass refuses voice: nothing is sent, stored or reported.
    const int countBefore = client().getMessageCount(VXConversationTypePrivate, kPeer);
    // The hook goes by class, so the silent audio plays no part in the refusal.
    screen->sendMessage(VXVoiceMessage::messageWithAudio(std::string(3200, '\0'), 1), std::nullopt);
    driver_.settle(0);
    EXPECT_EQ(client().getMessageCount(VXConversationTypePrivate, kPeer), countBefore);
    EXPECT_TRUE(screen->outcomes().empty());

    // Its own messages kept out of the list: the send goes on and is reported.
    screen->hideOwnMessages = true;
    screen->sendMessage(VXTextMessage::messageWithContent("看不见"), std::nullopt);
    // The refused voice left no outcome, so the hidden text's is the first.
    ASSERT_TRUE(waitFor([&] { return screen->outcomes().size() == 1; }));
    EXPECT_EQ(screen->outcomes()[0].status, 0);
    driver_.settle(0);
    // The list is unchanged while the store has grown by one: the hook that hides rows has no say
    // over storing.
    EXPECT_EQ(screen->conversationDataRepository().size(), rowsBefore);
    EXPECT_EQ(client().getMessageCount(VXConversationTypePrivate, kPeer), countBefore + 1);

    // No target: nothing at all.
    screen->hideOwnMessages = false;
    screen->setTargetId("");
    screen->sendMessage(VXTextMessage::messageWithContent("无处可去"), std::nullopt);
    driver_.settle(0);
    // The one outcome is still that of the hidden text.
    EXPECT_EQ(screen->outcomes().size(), 1u);
}

TEST_F(ConversationSendingTest, AppUploadFailsWithoutAnOverrideAndGoesOutThroughOne) {
    auto screen = openHooked();
    const size_t rowsBefore = screen->conversationDataRepository().size();
    int64_t before = lastId(*screen);
    // The last argument leaves the upload to the screen's uploadImage. With uploadsItself still
    // false that is the base class's version.
    screen->sendImageMessage(VXImageMessage::messageWithImage(orangePicture()), std::nullopt, true);
    auto failed = waitForNewLastRow(*screen, before);
    ASSERT_NE(failed, nullptr);
    ASSERT_TRUE(waitFor([&] { return screen->outcomes().size() == 1; }));
    EXPECT_EQ(screen->outcomes()[0].status, -1);
    // The failed status comes 0.3 s after the outcome, as with a refusal by the server.
    base::Clock::advance(0.3);
    driver_.settle(0);
    EXPECT_EQ(failed->sentStatus, VXSentStatusFailed);
    // No tip for the app's own failure.
    EXPECT_EQ(screen->conversationDataRepository().size(), rowsBefore + 1);

    screen->uploadsItself = true;
    // Read anew, as the failed picture is the last row by now and would otherwise be taken for the
    // new one.
    before = lastId(*screen);
    screen->sendImageMessage(VXImageMessage::messageWithImage(orangePicture()), std::nullopt, true);
    auto sent = waitForNewLastRow(*screen, before);
    ASSERT_NE(sent, nullptr);
    // The message already carries its final id when uploadImage is called, so an app can use that
    // id during the upload.
    EXPECT_EQ(screen->uploadedMessageId.load(), sent->messageId);
    ASSERT_TRUE(waitFor([&] { return sent->sentStatus == VXSentStatusSent; }));
    const auto progress = notices_.of(sent->messageId, CONVERSATION_CELL_STATUS_SEND_PROGRESS);
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(progress[0].progress, 50);
    // The hook hears on the thread that reported the outcome, which may come after the row turned.
    ASSERT_TRUE(waitFor([&] { return screen->outcomes().size() == 2; }));
    EXPECT_EQ(screen->outcomes().back().status, 0);
}

TEST_F(ConversationSendingTest, AFailedTextOrImageTappedGoesAgainAsANewMessageAtTheBottom) {
    struct Case {
        const char* name;
        std::function<void(VXConversationViewController&)> send;
    };
    const std::vector<Case> cases = {
        {"text",
         [](VXConversationViewController& s) {
             s.sendMessage(VXTextMessage::messageWithContent("再发一次"), std::nullopt);
         }},
        {"image",
         [](VXConversationViewController& s) {
             s.sendImageMessage(VXImageMessage::messageWithImage(orangePicture()), std::nullopt);
         }},
    };
    auto screen = openHooked();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // This code adds no tip, so the failed row stays last and the row count taken below holds
        // nothing but messages.
        messages_.setPublishRefusal(22405);
        const int64_t before = lastId(*screen);
        c.send(*screen);
        auto failed = waitForNewLastRow(*screen, before);
        ASSERT_NE(failed, nullptr);
        // The failure is scheduled only once the refusal arrives, at a moment the test can't know,
        // so the clock is moved on every poll.
        ASSERT_TRUE(waitFor([&] {
            base::Clock::advance(0.3);
            return failed->sentStatus == VXSentStatusFailed;
        }));
        // Lifted before the tap, or the second attempt would be refused as well.
        messages_.setPublishRefusal(std::nullopt);
        const size_t rows = screen->conversationDataRepository().size();

        screen->didTapmessageFailedStatusViewForResend(failed);
        // The old message leaves the list and the store within the call, before the new one is
        // waited for.
        EXPECT_EQ(rowOf(*screen, failed->messageId), nullptr);
        EXPECT_EQ(client().getMessage(failed->messageId), nullptr);
        std::shared_ptr<VXMessageModel> again;
        ASSERT_TRUE(waitFor([&] {
            again = screen->conversationDataRepository().back();
            // A larger id shows that the last row is a newly stored message and not the failed one
            // put back.
            return again->messageId > failed->messageId;
        }));
        // One row went and one came, so the count is what it was with the failed row.
        EXPECT_EQ(screen->conversationDataRepository().size(), rows);
        ASSERT_TRUE(waitFor([&] { return again->sentStatus == VXSentStatusSent; }));
        EXPECT_FALSE(screen->isNeedScrollToButtom());
        EXPECT_EQ(again->content->contentClass().objectName, failed->content->contentClass().objectName);
    }
}

TEST_F(ConversationSendingTest, APhotoJustTakenReachesTheSaveHookWithItsPixelsOnceSent) {
    auto screen = openHooked();
    // Both settings have to be on before the send: saving must be enabled and the picture must
    // count as just taken.
    screen->setEnableSaveNewPhotoToLocalSystem(true);
    screen->setIsTakeNewPhoto(true);
    auto image = VXImageMessage::messageWithImage(orangePicture());
    screen->sendImageMessage(image, std::nullopt);
    ASSERT_TRUE(waitFor([&] { return !screen->outcomes().empty(); }));
    EXPECT_EQ(screen->outcomes()[0].status, 0);
    // The picture left memory when sending began ...
    EXPECT_EQ(image->originalImage, nullptr);
    // ... yet the hook gets it (right after the outcome), read back from the kept file.
    ASSERT_TRUE(waitFor([&] { return !screen->savedPhotos().empty(); }));
    const auto saved = screen->savedPhotos();
    ASSERT_EQ(saved.size(), 1u);
    ASSERT_NE(saved[0], nullptr);
    EXPECT_EQ(saved[0]->size().width, 64);
    EXPECT_EQ(saved[0]->size().height, 48);
    // Colour channels run from 0 to 1, hence the factor 255. The tolerance of 12 covers the JPEG
    // loss: red may lie between 228 and 252.
    const ui::Color middle = saved[0]->pixelColor(32, 24);
    EXPECT_NEAR(middle.red * 255, 240, 12);
    EXPECT_NEAR(middle.green * 255, 120, 12);
    EXPECT_NEAR(middle.blue * 255, 20, 12);
}

TEST_F(ConversationSendingTest, ReportsOfAnotherConversationChangeNothing) {
    auto screen = openHooked();
    const int64_t last = lastId(*screen);
    auto& center = base::NotificationCenter::defaultCenter();
    // Each round gets one half of the conversation wrong: first another target with the right
    // type, then the right target with the group type. Comparing only one of the two would let a
    // report through.
    for (const std::string& target : {std::string("999999"), std::string(kPeer)}) {
        SCOPED_TRACE(target);
        const unsigned type = target == kPeer ? VXConversationTypeGroup : VXConversationTypePrivate;
        // The id is that of the screen's own last row, so only the conversation can tell the
        // screen to leave the report alone.
        center.post(kVXKitSendingMessageNotification, nullptr,
                    {{"targetId", target},
                     {"conversationType", type},
                     {"messageId", last},
                     {"sentStatus", static_cast<unsigned>(VXSentStatusSending)},
                     {"progress", 40}});
        // 22406 is one of the codes with a tip, so a report let through would also add a row and
        // change the last id.
        center.post(kVXKitSendingMessageNotification, nullptr,
                    {{"targetId", target},
                     {"conversationType", type},
                     {"messageId", last},
                     {"sentStatus", static_cast<unsigned>(VXSentStatusFailed)},
                     {"error", 22406}});
    }
    // A failure takes effect 0.3 s late; without this step the checks would pass before anything
    // could have happened.
    base::Clock::advance(0.3);
    driver_.settle(0);
    EXPECT_TRUE(notices_.of(last, CONVERSATION_CELL_STATUS_SEND_PROGRESS).empty());
    EXPECT_TRUE(notices_.of(last, CONVERSATION_CELL_STATUS_SEND_FAILED).empty());
    EXPECT_EQ(lastId(*screen), last);
    EXPECT_TRUE(screen->outcomes().empty());
}

}  // namespace
