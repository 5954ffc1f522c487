/*
 * Drives a conversation screen with simulated taps, keys, touches and clock steps, then checks the
 * input bar's status and layout and what the screen gives to be sent. A screen subclass notes
 * content as it passes through its send hook, and the tests compare those notes with what was
 * typed, recorded, photographed or picked. A test opens its screen first, because the fixture's
 * helpers read the screen opened last. Time moves when a test moves it, so recording lengths and
 * the gaps between sends can be worked out to a fraction of a second.
 */
#include <gtest/gtest.h>

#include <functional>
#include <mutex>

#include "im/client/VXImageMessage.h"
#include "im/client/VXLocationMessage.h"
#include "im/client/VXTextMessage.h"
#include "im/client/VXVoiceMessage.h"
#include "im/kit/conversation/VXAlbumListViewController.h"
#include "im/kit/conversation/VXConversationViewController.h"
#include "im/kit/conversation/VXEmojiBoardView.h"
#include "im/kit/conversation/VXLocationPickerViewController.h"
#include "im/kit/conversation/VXPluginBoardView.h"
#include "im/kit/conversation/VXTextView.h"
#include "im/kit/conversation/VXVoiceCaptureControl.h"
#include "im/kit/conversation/VXVoiceMessageCell.h"
#include "im/kit/conversation/VXVoiceRecorder.h"
#include "im/kit/core/VXKitUtility.h"
#include "im/kit/services/VXVoIPBaseViewController.h"
#include "im/kit/services/VXVoIPMessageCenter.h"
#include "platform/base/Clock.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Text.h"
#include "platform/device/Camera.h"
#include "platform/device/ImagePickerController.h"
#include "platform/device/PcmFiles.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Render.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/TextLayoutTesting.h"
#include "platform/ui/TextField.h"
#include "tests/im/kit/conversation/ConversationScreenFixture.h"
#include "tests/support/SettingsOverride.h"

namespace {

using clienttest::kGroup;
// An empty conversation: a tap on its list meets no message.
using conversationtest::kStranger;

// The screen with what it hands to its send operations, in order, with the clock's uptime and
// whether the picture being sent was just taken.
class SendNotingScreen : public VXConversationViewController {
  public:
    // A snapshot taken at the moment of sending: the photo flag belongs to the screen and can
    // change before a test gets round to looking.
    struct Sent {
        std::shared_ptr<VXMessageContent> content;
        double uptime;
        bool takenPhoto;
    };
    // Gives the content back as it came, so that noting it does not change what the screen goes on
    // to send. The clock and the flag are read under the same lock as the append, which keeps the
    // notes in the order of the calls.
    std::shared_ptr<VXMessageContent> willSendMessage(
        const std::shared_ptr<VXMessageContent>& content) override {
        std::lock_guard lock(mutex_);
        sent_.push_back({content, base::Clock::uptime(), isTakeNewPhoto()});
        return content;
    }
    // Returns a copy, so a test can index it without the lock; sends made later do not show in it,
    // and the test has to ask again.
    std::vector<Sent> sent() const {
        std::lock_guard lock(mutex_);
        return sent_;
    }
    // Keeps the sending order and leaves out content of other types. Its size can therefore be
    // smaller than that of sent(), which is why some tests check both: one for the kind, the other
    // for nothing extra.
    template <class Content>
    std::vector<std::shared_ptr<Content>> sentOf() const {
        std::vector<std::shared_ptr<Content>> found;
        for (const auto& s : sent())
            if (auto c = std::dynamic_pointer_cast<Content>(s.content)) found.push_back(c);
        return found;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<Sent> sent_;
};

// Seconds of audio in the recorder's file.
double audioSeconds(const VXVoiceMessage& voice) {
    // A missing file or one that cannot be read as PCM counts as 0 seconds, so a bad recording
    // fails the length check instead of dereferencing nothing.
    const auto& file = voice.wavAudioData();
    const auto clip = file ? device::pcm::read(*file) : std::nullopt;
    return clip ? clip->duration() : 0;
}

// Adds to the screen fixture the screen under test and measures taken from it. The helpers look
// through screen_ on each call, so they follow the newest screen when a test opens several.
class ConversationInputTest : public conversationtest::ConversationScreenFixture {
  protected:
    // Opens a private conversation with kStranger unless told otherwise. A second call replaces
    // screen_, while a bar or text view fetched earlier still belongs to the screen before.
    std::shared_ptr<SendNotingScreen> openScreen(unsigned type = VXConversationTypePrivate,
                                                 const std::string& target = kStranger) {
        screen_ = open<SendNotingScreen>(type, target);
        return screen_;
    }
    std::shared_ptr<VXChatSessionInputBarControl> bar() const {
        return screen_->chatSessionInputBarControl();
    }
    // The line the input bar rests on when nothing is under it; tests subtract the keyboard's or a
    // board's height from it to get the bar's expected lower edge.
    double bottom() const { return screen_->getBoardViewBottonOriginY(); }
    // The overlays on the key window.
    int overlaysOnWindow() const {
        // Looks at the window's direct subviews only. A count of 2 would mean that a new recording
        // began while an older overlay was still up.
        int count = 0;
        for (const auto& view : window_->subviews())
            if (std::dynamic_pointer_cast<VXVoiceCaptureControl>(view)) ++count;
        return count;
    }
    // The nullptr target asks for window coordinates, which is what the tests then pass to pressAt
    // and slideTo.
    ui::Point windowCentre(const ui::View& view) const {
        const ui::Rect b = view.bounds();
        return view.convertPointToView({b.midX(), b.midY()}, nullptr);
    }
    // The emoji board's first emoji key, or its first delete key.
    std::shared_ptr<ui::Button> emojiKey(bool deleteKey) const {
        // A delete key is told by having no title. With deleteKey false a titled key matches (true
        // != false); with deleteKey true an untitled one does (false != true). Without a match the
        // result is null.
        for (const auto& view : screen_->emojiBoardView()->emojiBackgroundView()->subviews())
            if (auto key = std::dynamic_pointer_cast<ui::Button>(view);
                key && key->currentTitle().has_value() != deleteKey)
                return key;
        return nullptr;
    }
    // Moves the clock on in one step and runs what fell due.
    void advance(double seconds) {
        // The settle(0) asks for no further time, so the seconds a test passes here add up to the
        // recording's length: 0.6 and then 0.4 make 1.0.
        base::Clock::advance(seconds);
        driver_.settle(0);
    }

    // Null until openScreen runs; the helpers above dereference it without a check.
    std::shared_ptr<SendNotingScreen> screen_;
};

}  // namespace

// One screen goes through the whole table, and each step starts from the state the step before
// left behind. Moving or removing a row changes what the following rows mean.
TEST_F(ConversationInputTest, TheBottomBarMovesBetweenItsStatusesAsTheTransitionTableSays) {
    openScreen();
    auto text = bar()->inputTextView();
    // What lies under the bar after a step, kept apart from the status because status 0 occurs
    // both with the text view and with the record button.
    enum Shown { kNothing, kKeyboard, kPlugins, kEmoji };
    struct Step {
        const char* what;
        std::function<void()> act;
        // As the rows below have it: 0 is nothing open, 1 the keyboard, 2 the plugin board, 3 the
        // emoji board and 4 recording set in code. Tapping the switch button to record gives 0,
        // not 4.
        int64_t status;
        Shown shown;
        bool voice = false;  // the record button instead of the text view
    };
    // A failed ASSERT leaves only the lambda, not the test, so the expectations of that step still
    // run and show the state it stopped in.
    const auto tapEmoji = [&] { ASSERT_TRUE(driver_.tap(bar()->emojiButton())); };
    const auto tapPlus = [&] { ASSERT_TRUE(driver_.tap(bar()->additionalButton())); };
    // Emoji and plus act as toggles against the keyboard: from rest, the first emoji tap opens the
    // board (3) and the second raises the keyboard (1), though the text view was not tapped. Going
    // from one board to the other skips the keyboard. The reset at the end closes what is open but
    // leaves the record button in place of the text view.
    const std::vector<Step> steps{
        {"the text view tapped", [&] { ASSERT_TRUE(driver_.tap(text)); }, 1, kKeyboard},
        {"emoji with the keyboard up", tapEmoji, 3, kEmoji},
        {"emoji again, the keyboard down", tapEmoji, 1, kKeyboard},
        {"plus with the keyboard up", tapPlus, 2, kPlugins},
        {"plus again", tapPlus, 1, kKeyboard},
        {"emoji", tapEmoji, 3, kEmoji},
        {"plus on the emoji board", tapPlus, 2, kPlugins},
        {"emoji on the plugin board", tapEmoji, 3, kEmoji},
        {"a tap on the list", [&] { ASSERT_TRUE(driver_.tap(screen_->conversationMessageCollectionView())); },
         0, kNothing},
        {"emoji without typing", tapEmoji, 3, kEmoji},
        {"emoji a second time without typing", tapEmoji, 1, kKeyboard},
        {"switch to record", [&] { ASSERT_TRUE(driver_.tap(bar()->switchButton())); }, 0, kNothing, true},
        {"switch back to text", [&] { ASSERT_TRUE(driver_.tap(bar()->switchButton())); }, 1, kKeyboard},
        {"plus", tapPlus, 2, kPlugins},
        {"the public-service switch", [&] { screen_->didTouchPubSwitchButton(true); }, 0, kNothing},
        {"record set in code", [&] { screen_->setChatSessionInputBarStatus(4, true); }, 4, kNothing, true},
        {"the reset", [&] { screen_->resetBottomBarStatus(); }, 0, kNothing, true},
    };
    // The emoji button shows the keyboard picture while its board is open, since the next tap
    // brings the keyboard back, and the emoji picture otherwise.
    const auto keyImage = VXKitUtility::imageNamed("chat_setmode_key_btn_normal", kVexaroResourceBundle);
    const auto emojiImage = VXKitUtility::imageNamed("chatting_biaoqing_btn_normal", kVexaroResourceBundle);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        // Gives the bar and the boards time to reach their places before the frames are compared.
        driver_.settle(0.5);
        EXPECT_EQ(screen_->currentBottomBarStatus(), step.status);
        EXPECT_EQ(text->isFirstResponder(), step.shown == kKeyboard);
        // The height the bar must leave free: the keyboard's, nothing, or the one height that both
        // boards share.
        const double under = step.shown == kKeyboard  ? ui::Window::kKeyboardHeight
                             : step.shown == kNothing ? 0
                                                      : VXConversationViewController::kBoardHeight;
        EXPECT_EQ(bar()->frame().maxY(), bottom() - under);
        // The bar keeps its position in a value of its own besides its frame, and the two must not
        // drift apart.
        EXPECT_EQ(bar()->currentPositionY(), bar()->frame().minY());
        // The list ends where the bar begins, so the newest messages do not slide under the bar
        // when it rises.
        EXPECT_EQ(screen_->conversationMessageCollectionView()->frame().maxY(), bar()->frame().minY());
        EXPECT_EQ(screen_->emojiBoardView()->isHidden(), step.shown != kEmoji);
        EXPECT_EQ(screen_->pluginBoardView()->isHidden(), step.shown != kPlugins);
        if (step.shown == kEmoji || step.shown == kPlugins) {
            // The casts to ui::View give both arms of the conditional one type.
            const auto board = step.shown == kEmoji
                                   ? std::static_pointer_cast<ui::View>(screen_->emojiBoardView())
                                   : std::static_pointer_cast<ui::View>(screen_->pluginBoardView());
            // Together with the check of the bar's lower edge this shows that board and bar meet
            // without a gap or an overlap.
            EXPECT_EQ(board->frame().minY(), bottom() - VXConversationViewController::kBoardHeight);
        }
        EXPECT_EQ(bar()->emojiButton()->imageForState(ui::ControlStateNormal),
                  step.shown == kEmoji ? keyImage : emojiImage);
        // The record button and the text view take turns: one is hidden exactly when the other
        // shows.
        EXPECT_EQ(bar()->recordButton()->isHidden(), !step.voice);
        EXPECT_EQ(text->isHidden(), step.voice);
    }
}

// Another field in the same view can raise the keyboard too. The bar must react only when its own
// text view has the focus, or it would jump for input that does not concern it.
TEST_F(ConversationInputTest, OnlyTheTextViewsKeyboardMovesTheBar) {
    openScreen();
    auto field = std::make_shared<ui::TextField>(ui::Rect::make(10, 10, 200, 30));
    screen_->view()->addSubview(field);
    const ui::Rect resting = bar()->frame();
    ASSERT_TRUE(driver_.tap(field));
    driver_.settle();
    ASSERT_TRUE(field->isFirstResponder());
    EXPECT_EQ(screen_->currentBottomBarStatus(), 0);
    EXPECT_EQ(bar()->frame(), resting);
    // Drops the field's focus first, so that the status 1 expected below can only come from the
    // bar's own text view.
    field->resignFirstResponder();
    driver_.settle();

    ASSERT_TRUE(driver_.tap(bar()->inputTextView()));
    driver_.settle();
    EXPECT_EQ(screen_->currentBottomBarStatus(), 1);
    EXPECT_EQ(bar()->frame().maxY(), bottom() - ui::Window::kKeyboardHeight);
}

TEST_F(ConversationInputTest, EmojiGoToTheEndGrowTheBarToFiveLinesAtMostAndStayUnder5000Units) {
    openScreen();
    auto text = bar()->inputTextView();
    ASSERT_TRUE(driver_.tap(text));
    driver_.typeText("ab");
    // Puts the caret in front of the text; an insertion at the caret would give the emoji before
    // "ab" and fail the comparison below.
    text->setSelectedRange({0, 0});
    ASSERT_TRUE(driver_.tap(bar()->emojiButton()));
    driver_.settle();
    auto key = emojiKey(false);
    ASSERT_NE(key, nullptr);
    // A key's title is the very text that it inserts.
    const std::string emoji = *key->currentTitle();

    // At the end, whatever the caret said.
    ASSERT_TRUE(driver_.tap(key));
    EXPECT_EQ(text->text(), "ab" + emoji);
    // The delete key takes the last character.
    ASSERT_TRUE(driver_.tap(emojiKey(true)));
    // The whole emoji has to go in one press; half of a surrogate pair left behind would make the
    // text differ from "ab".
    EXPECT_EQ(text->text(), "ab");

    // Line after line the bar grows upward from the board, up to five lines' 70 + 14.
    double highest = 0;
    for (int i = 0; i < 80; ++i) {
        ASSERT_TRUE(driver_.tap(key));
        driver_.settle(0.1);
        // The highest value is kept because a bar that did not grow at all would also stay within
        // 84; the check after the loop shows that the limit was reached.
        highest = std::max(highest, bar()->frame().height());
        EXPECT_LE(bar()->frame().height(), 84);
        // While the height changes, the lower edge stays on the board, so the growth goes into the
        // list's space above.
        EXPECT_EQ(bar()->frame().maxY(), bottom() - VXConversationViewController::kBoardHeight);
        EXPECT_EQ(screen_->conversationMessageCollectionView()->frame().maxY(), bar()->frame().minY());
    }
    EXPECT_EQ(highest, 84);
    EXPECT_EQ(bar()->inputTextview_height(), 70);
    EXPECT_EQ(text->frame().height(), 70);
    // The caret's line shows.
    const ui::Rect caret = text->caretRectForPosition(text->selectedRange().location);
    // The text no longer fits into the 70 points, so the view must have scrolled for its last line
    // to be seen.
    EXPECT_GT(text->contentOffset().y, 0);
    EXPECT_LE(caret.maxY(), text->bounds().maxY());

    // The length limit counts UTF-16 units, not bytes or characters, and one emoji can take more
    // than one unit.
    const size_t emojiUnits = base::text::utf16Length(emoji);
    struct Case {
        size_t length;
        bool appended;
    };
    // The sum has to stay below the limit. With a limit of 5000 and an emoji of two units, 4997 +
    // 2 = 4999 is accepted, while 4998 + 2 = 5000 is refused and leaves the text as it was.
    for (const Case& c : {Case{VXConversationViewController::kMaxInputTextLength - emojiUnits - 1, true},
                          Case{VXConversationViewController::kMaxInputTextLength - emojiUnits, false}}) {
        SCOPED_TRACE(c.length);
        const std::string before(c.length, 'x');
        text->setText(before);
        ASSERT_TRUE(driver_.tap(key));
        EXPECT_EQ(text->text(), c.appended ? before + emoji : before);
    }
}

TEST_F(ConversationInputTest, TheEmojiBoardsSendButtonSendsAnythingButBlanks) {
    struct Case {
        const char* text;
        bool sent;
    };
    // Spaces and tabs alone, or no text at all, are refused. Line breaks do not count as blanks,
    // so "\n\n" goes out, and the last text keeps its leading and trailing space.
    const Case cases[] = {{" \t  ", false}, {"", false}, {"\n\n", true}, {" 您好\n18K ", true}};
    openScreen();
    ASSERT_TRUE(driver_.tap(bar()->emojiButton()));
    driver_.settle();
    auto text = bar()->inputTextView();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const size_t before = screen_->sent().size();
        text->setText(c.text);
        // A second line makes the bar taller first.
        ASSERT_TRUE(driver_.tap(emojiKey(false)));
        ASSERT_TRUE(driver_.tap(emojiKey(true)));
        // The emoji and its deletion cancel out, so the send button meets exactly the text of the
        // case.
        ASSERT_EQ(text->text(), c.text);
        ASSERT_TRUE(driver_.tap(screen_->emojiBoardView()->sendButton()));
        driver_.settle();
        if (!c.sent) {
            auto alert = std::dynamic_pointer_cast<ui::AlertView>(driver_.topmostAlertView());
            ASSERT_NE(alert, nullptr);
            EXPECT_EQ(alert->title(), "");
            EXPECT_EQ(alert->message(), VXKitLocalizedString("whiteSpaceMessage"));
            EXPECT_EQ(driver_.alertButtonTitles(), std::vector<std::string>{VXKitLocalizedString("OK")});
            // The alert has to be answered here, or it would still be standing over the screen
            // when the next case taps its keys.
            ASSERT_TRUE(driver_.pressAlertButton(VXKitLocalizedString("OK")));
            driver_.settle();
            EXPECT_EQ(screen_->sent().size(), before);
            // A refusal keeps the input, so the person can go on from what is there.
            EXPECT_EQ(text->text(), c.text);
            continue;
        }
        const auto texts = screen_->sentOf<VXTextMessage>();
        // Counts everything sent, so a second message of another type would show up as well.
        ASSERT_EQ(screen_->sent().size(), before + 1);
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.back()->content.value_or(""), c.text) << "sent untrimmed";
        EXPECT_EQ(text->text(), "");
        // The resting height is the text view's 36 plus the same 14 of margin that made 84 out of
        // 70. The send must undo the growth of a two-line text.
        EXPECT_EQ(bar()->frame().height(), 50);
        EXPECT_EQ(bar()->frame().minY(), bar()->originalPositionY());
        EXPECT_EQ(text->frame().height(), 36);
        EXPECT_EQ(screen_->conversationMessageCollectionView()->frame().maxY(), bar()->frame().minY());
    }
}

// An alert that comes up while a person types stands between the keys and the input bar: what is
// typed, pasted or returned under it reaches neither the text nor the send.
TEST_F(ConversationInputTest, UnderAnAlertTheKeysReachNeitherTheInputNorTheSend) {
    openScreen();
    auto text = bar()->inputTextView();
    ASSERT_TRUE(driver_.tap(text));
    ASSERT_TRUE(driver_.typeText("您好"));
    // Gives the Paste key something to insert; with an empty pasteboard its check below would
    // prove nothing.
    ui::Pasteboard::generalPasteboard().setString("18K");
    ui::AlertView::make("", VXKitLocalizedString("whiteSpaceMessage"), {}, VXKitLocalizedString("OK"))
        ->show();
    driver_.settle();
    // The line break at the end would send the text if it got through.
    EXPECT_FALSE(driver_.typeText("在吗\n"));
    // Each of these would leave a trace if it reached the input: Return a message, Paste the text
    // "18K", Backspace a missing character.
    for (ui::Key key : {ui::Key::Return, ui::Key::Paste, ui::Key::Backspace})
        EXPECT_FALSE(driver_.pressKey(key)) << int(key);
    EXPECT_EQ(text->text(), "您好");
    EXPECT_TRUE(screen_->sent().empty());

    // The alert answered, Return sends what was typed before it.
    ASSERT_TRUE(driver_.pressAlertButton(VXKitLocalizedString("OK")));
    driver_.settle();
    // The focus is with the text view again without another tap, so Return goes straight to it.
    ASSERT_TRUE(text->isFirstResponder());
    EXPECT_TRUE(driver_.pressKey(ui::Key::Return));
    const auto texts = screen_->sentOf<VXTextMessage>();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts.front()->content.value_or(""), "您好");
}

// A paste fills the input to what it holds (its bytes, or its lines); Return, the bar's only send
// key, still sends, and sends all of it once, with the caret at the end or a selection in it.
TEST_F(ConversationInputTest, ReturnAtTheInputsLimitSendsTheWholeTextOnce) {
    openScreen();
    auto text = bar()->inputTextView();
    // Chinese, then Latin words up to the bound of bytes, which falls between two letters.
    std::string bytes;
    while (bytes.size() < 3000) bytes += "诚聘珠宝设计师，欢迎投递简历。";
    while (bytes.size() < ui::KeyInput::kMaxTextBytes + 6000) bytes += "Designer wanted. ";
    // 2500 lines of at most 11 bytes, 26,390 bytes in all, stay far below the bound of bytes, so
    // this paste can only be cut by the number of its lines. The text above has few line breaks to
    // count and is cut by its bytes.
    std::string lines;
    for (int i = 0; i < 2500; ++i) lines += "第" + std::to_string(i) + "行\n";
    ASSERT_TRUE(driver_.tap(text));
    // Four runs on one screen. Each Return empties the input, so the next paste starts from
    // nothing and can be compared with the pasted text alone.
    for (const auto& [what, pasted] : {std::pair{"bytes", bytes}, std::pair{"lines", lines}}) {
        for (const bool selected : {false, true}) {
            SCOPED_TRACE(std::string(what) + (selected ? ", a selection" : ", the caret at the end"));
            ui::Pasteboard::generalPasteboard().setString(pasted);
            // Clears the recorded maximum before the paste, so the figure read at the end of the
            // run covers this paste, its selection and its send.
            ui::testing::resetLargestPangoText();
            ASSERT_TRUE(driver_.pressKey(ui::Key::Paste));
            const std::string held = text->text();
            // Compared inside ASSERT_TRUE because ASSERT_EQ would print both long texts on a
            // failure.
            ASSERT_TRUE(held == ui::laidOutPart(pasted));
            ASSERT_TRUE(held.size() == ui::KeyInput::kMaxTextBytes ||
                        ui::lineCount(held) == ui::KeyInput::kMaxTextLines);
            // Selects the last three characters. Return must neither replace them with a line
            // break nor send them alone.
            if (selected)
                for (int i = 0; i < 3; ++i) driver_.pressKey(ui::Key::Left, ui::KeyShift);
            const size_t before = screen_->sentOf<VXTextMessage>().size();
            ASSERT_TRUE(driver_.pressKey(ui::Key::Return));
            const auto texts = screen_->sentOf<VXTextMessage>();
            ASSERT_EQ(texts.size(), before + 1);
            EXPECT_TRUE(texts.back()->content.value_or("") == held);
            EXPECT_EQ(text->text(), "");
            EXPECT_EQ(bar()->frame().height(), 50);
            // The input bar measured and laid out 64 KB, never handing Pango more than a piece.
            EXPECT_LE(ui::testing::largestPangoText(), ui::TextLayout::kMaxPieceBytes);
        }
    }
}

// A key in a long text lays it out once for the text view and its draw; the bar's measure of its
// height reads no more than the lines it can show.
TEST_F(ConversationInputTest, AKeyInALongTextLaysItOutOnce) {
    openScreen();
    auto text = bar()->inputTextView();
    std::string typed;
    while (typed.size() < 32 * 1024) typed += "诚聘珠宝设计师，欢迎投递简历。\n";
    ui::Pasteboard::generalPasteboard().setString(typed);
    ASSERT_TRUE(driver_.tap(text));
    ASSERT_TRUE(driver_.pressKey(ui::Key::Paste));
    driver_.settle();
    // Lays out and draws the pasted text before any counting, so that its cost is not charged to
    // the first key.
    window_->layoutIfNeeded();
    (void)ui::renderToImage(*window_, 1);
    // "\b" only stands for the Backspace key here; it is pressed as a key and not typed as text.
    for (const char* key : {"好", "\b"}) {
        SCOPED_TRACE(key);
        // The counter keeps running across the program, so the cost of a key is the difference
        // between two readings.
        const auto before = ui::TextLayout::queriesMade();
        if (std::string(key) == "\b")
            driver_.pressKey(ui::Key::Backspace);
        else
            driver_.typeText(key);
        driver_.settle();
        (void)ui::renderToImage(*window_, 1);
        const uint64_t bytes = ui::TextLayout::queriesMade().bytesLaidOut - before.bytesLaidOut;
        // One sentence is 46 bytes, and 713 of them make 32,798. A single layout costs at least
        // that much, and the bound of a quarter more is 40,997; a second full layout would come to
        // about 65,600 and fail. After Backspace the text is back at its first size, so the lower
        // bound still holds.
        EXPECT_GE(bytes, typed.size());
        EXPECT_LT(bytes, typed.size() + typed.size() / 4);
    }
}

TEST_F(ConversationInputTest, HoldingTheRecordButtonRecordsAndTheReleaseDecides) {
    openScreen();
    ASSERT_TRUE(driver_.tap(bar()->switchButton()));
    driver_.settle();
    int stopNotices = 0;
    // The counter's address also serves as the observer's identity, by which the end of the test
    // removes it.
    base::NotificationCenter::defaultCenter().addObserver(
        &stopNotices, kNotificationStopVoicePlayer,
        [&stopNotices](const base::Notification&) { ++stopNotices; });
    const ui::Point button = windowCentre(*bar()->recordButton());
    // Straight above the button, far enough up the window to count as having left it.
    const ui::Point outside{button.x, 100};
    const std::string tooShort = VXKitLocalizedString("message_too_short");

    struct Case {
        const char* what;
        // Presses, holds and lets go; the screen's end runs 0.4 s after a release inside.
        std::function<void(int finger)> hold;
        // Compared with the audio in the file to within 0.05 s, and rounded to whole seconds with
        // the message's duration: 1.6 becomes 2 and 2.7 becomes 3.
        std::optional<double> sentSeconds;  // none: nothing sent
        bool notice;                        // the too-short notice, gone a second later
    };
    const std::vector<Case> cases{
        {"1.0 s recorded is too short",
         [&](int f) {
             // 0.6 s held and 0.4 s until the pending end make 1.0 s, which is still refused.
             advance(0.6);
             driver_.lift(f);
             advance(0.4);
         },
         std::nullopt, true},
        {"held 1.2 s",
         [&](int f) {
             // 1.2 + 0.4 = 1.6 s of audio: the recorder runs on until the end that follows the
             // release.
             advance(1.2);
             driver_.lift(f);
             advance(0.4);
         },
         1.6, false},
        {"out and back in",
         [&](int f) {
             advance(1);
             driver_.slideTo(f, outside);
             // The cancel hint follows the finger: it shows while the finger is outside and goes
             // when it comes back, and the recording is then kept.
             EXPECT_FALSE(screen_->voiceCaptureControl()->recordCancelView()->isHidden());
             driver_.slideTo(f, button);
             EXPECT_TRUE(screen_->voiceCaptureControl()->recordCancelView()->isHidden());
             advance(1.2);
             driver_.lift(f);
             advance(0.4);
         },
         // Each slide takes 0.05 s of the clock; a length away from a half second, whose
         // rounding the recording's last samples could tip either way.
         2.7, false},
        {"lifted outside",
         [&](int f) {
             advance(2);
             driver_.slideTo(f, outside);
             driver_.lift(f);
             EXPECT_EQ(overlaysOnWindow(), 0) << "at once";
             // Passes the moment at which a release inside would have ended the recording, to show
             // that nothing is sent late.
             advance(0.4);
         },
         std::nullopt, false},
        {"a touch the system cancelled",
         [&](int f) {
             advance(1);
             window_->touchCancelled(f);
             advance(2);
             // A cancelled touch decides nothing: after two more seconds the overlay and the
             // recorder are still at work.
             EXPECT_EQ(overlaysOnWindow(), 1);
             EXPECT_TRUE(VXVoiceRecorder::defaultVoiceRecorder().isRecording()) << "runs on";
             // Ends by hand the recording that the lost touch left running, so the next case
             // starts without an overlay or an active recorder.
             screen_->onCancelRecordEvent();
         },
         std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = screen_->sent().size();
        // Taken before the press, because the stop notice goes out with the press itself and not
        // with the start of sound or the release.
        const int stopsBefore = stopNotices;
        const auto finger = driver_.pressAt(button);
        ASSERT_TRUE(finger);
        EXPECT_EQ(stopNotices, stopsBefore + 1) << "a playing voice stops";
        ASSERT_NE(screen_->voiceCaptureControl(), nullptr);
        EXPECT_EQ(overlaysOnWindow(), 1);
        c.hold(*finger);
        const auto voices = screen_->sentOf<VXVoiceMessage>();
        ASSERT_EQ(screen_->sent().size(), before + (c.sentSeconds ? 1 : 0));
        if (c.sentSeconds) {
            EXPECT_NEAR(audioSeconds(*voices.back()), *c.sentSeconds, 0.05);
            EXPECT_EQ(voices.back()->duration, std::llround(*c.sentSeconds));
        }
        EXPECT_EQ(driver_.hasText(tooShort), c.notice);
        if (c.notice) {
            // The overlay outlives a recording that was too short, since it carries the notice;
            // only after the notice's time does it leave the window.
            EXPECT_EQ(overlaysOnWindow(), 1);
            advance(VXConversationViewController::kTooShortNoticeSeconds);
        }
        EXPECT_EQ(overlaysOnWindow(), 0);
    }
    base::NotificationCenter::defaultCenter().removeObserver(&stopNotices);
}

TEST_F(ConversationInputTest, AtTheLimitTheRecordingIsSentAndItsReleaseSendsNothingMore) {
    openScreen();
    ASSERT_TRUE(driver_.tap(bar()->switchButton()));
    driver_.settle();
    const ui::Point button = windowCentre(*bar()->recordButton());
    const auto finger = driver_.pressAt(button);
    ASSERT_TRUE(finger);
    // One second past the limit with the finger still down, so the end comes from the limit and
    // not from a release.
    driver_.settle(61);
    auto voices = screen_->sentOf<VXVoiceMessage>();
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_NEAR(audioSeconds(*voices[0]), 60, 0.05);
    EXPECT_EQ(voices[0]->duration, 60);
    // The flag outlasts the end of the recording and is cleared by the next press, as checked
    // further down.
    EXPECT_TRUE(screen_->isAudioRecoderTimeOut());
    EXPECT_EQ(overlaysOnWindow(), 0);
    // The late release finds its recording already sent; it must neither send it again nor report
    // it as too short.
    driver_.lift(*finger);
    advance(0.4);
    EXPECT_EQ(screen_->sent().size(), 1u);
    EXPECT_FALSE(driver_.hasText(VXKitLocalizedString("message_too_short")));

    // The next short one is too short again.
    const auto next = driver_.pressAt(button);
    ASSERT_TRUE(next);
    EXPECT_FALSE(screen_->isAudioRecoderTimeOut());
    // 0.3 + 0.4 = 0.7 s. The recording that ran to the limit must not excuse this one from the
    // check for length.
    advance(0.3);
    driver_.lift(*next);
    advance(0.4);
    EXPECT_TRUE(driver_.hasText(VXKitLocalizedString("message_too_short")));
    advance(1);
    EXPECT_EQ(overlaysOnWindow(), 0);
    EXPECT_EQ(screen_->sent().size(), 1u);
}

// A press during the 0.4 s after a release used to start an overlay that the pending end then
// stopped, leaving the first overlay on the window with its timer running.
TEST_F(ConversationInputTest, APressWhileAnEndIsPendingEndsTheLastRecordingFirst) {
    openScreen();
    ASSERT_TRUE(driver_.tap(bar()->switchButton()));
    driver_.settle();
    const ui::Point button = windowCentre(*bar()->recordButton());
    const auto first = driver_.pressAt(button);
    ASSERT_TRUE(first);
    advance(2.0);
    driver_.lift(*first);
    // Half of the 0.4 s wait: the end of the first recording is still due when the second press
    // comes.
    advance(0.2);
    const auto second = driver_.pressAt(button);
    ASSERT_TRUE(second);
    auto voices = screen_->sentOf<VXVoiceMessage>();
    ASSERT_EQ(voices.size(), 1u);
    // The second press ends the first recording at once, so it has 2.0 + 0.2 = 2.2 s and not the
    // 2.4 s of an undisturbed end.
    EXPECT_NEAR(audioSeconds(*voices[0]), 2.2, 0.05);
    EXPECT_EQ(overlaysOnWindow(), 1);
    // The overlay on the window belongs to the new recording and its timer runs; a stopped overlay
    // would satisfy the count alone.
    EXPECT_TRUE(screen_->voiceCaptureControl()->timer() != nullptr);
    // Goes past the time at which the first recording's end was due. Had it stayed scheduled, it
    // would now cut off the second recording.
    advance(0.4);
    EXPECT_EQ(screen_->sent().size(), 1u) << "the cancelled end stays cancelled";
    EXPECT_EQ(overlaysOnWindow(), 1);
    advance(1.0);
    driver_.lift(*second);
    advance(0.4);
    voices = screen_->sentOf<VXVoiceMessage>();
    ASSERT_EQ(voices.size(), 2u);
    // Counted from the second press: 0.4 + 1.0 + 0.4 = 1.8 s, with nothing carried over from the
    // first recording.
    EXPECT_NEAR(audioSeconds(*voices[1]), 1.8, 0.05);
    EXPECT_EQ(overlaysOnWindow(), 0);
}

// The setters are called on the screen but read back from the shared VXIM, so what they set holds
// beyond this one screen.
TEST_F(ConversationInputTest, AvatarSettersReachTheKitAndNoRowHighlights) {
    openScreen();
    screen_->setMessageAvatarStyle(1);
    screen_->setMessagePortraitSize({50, 50});
    EXPECT_EQ(VXIM::sharedVXIM().globalMessageAvatarStyle(), 1);
    // The extra parentheses keep the comma inside the braces from being taken as a separator
    // between macro arguments.
    EXPECT_EQ(VXIM::sharedVXIM().globalMessagePortraitSize(), (ui::Size{50, 50}));
    auto list = screen_->conversationMessageCollectionView();
    EXPECT_FALSE(screen_->collectionViewShouldHighlightItemAtIndexPath(*list, ui::IndexPath::forItem(0, 0)));
}

TEST_F(ConversationInputTest, PluginTagsAsATable) {
    struct Case {
        const char* what;
        unsigned type;
        int tag;
        const char* presented;  // class name of what is presented, or nullptr
        const char* pushed;     // class name of what is pushed, or nullptr
        bool call;
    };
    const Case cases[] = {
        {"unknown", VXConversationTypePrivate, 1005, nullptr, nullptr, false},
        {"album", VXConversationTypePrivate, VXConversationViewController::kPluginAlbumTag,
         "VXAlbumListViewController", nullptr, false},
        {"camera", VXConversationTypePrivate, VXConversationViewController::kPluginCameraTag,
         "ImagePickerController", nullptr, false},
        {"location", VXConversationTypePrivate, VXConversationViewController::kPluginLocationTag, nullptr,
         "VXLocationPickerViewController", false},
        {"audio", VXConversationTypePrivate, VXConversationViewController::kPluginAudioTag, nullptr, nullptr,
         true},
    };
    std::vector<std::string> callees;
    // The maker notes whom the call is for and returns no screen, so the audio case is judged by
    // callees and must present nothing. It refers to a local, hence the reset after the loop.
    VXVoIPMessageCenter::sharedInstance().setCallScreenMakers(
        nullptr, [&callees](const std::string& callee, const auto&, const auto&) {
            callees.push_back(callee);
            return std::shared_ptr<VXVoIPBaseViewController>();
        });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        callees.clear();
        // A new screen for each case, so that a controller presented or pushed by one case is not
        // found by the next.
        openScreen(c.type);
        ASSERT_TRUE(driver_.tap(bar()->additionalButton()));
        driver_.settle();
        // Calls the handler directly instead of tapping an item, which lets the table include a
        // tag that is meant to be unknown.
        screen_->pluginBoardViewClickedItemWithTag(*screen_->pluginBoardView(), c.tag);
        driver_.settle(1);
        // Either controller may be the presenter: the album is presented by the navigation
        // controller, the camera by the screen itself.
        auto presented = nav_->presentedViewController() ? nav_->presentedViewController()
                                                         : screen_->presentedViewController();
        std::string presentedName;
        // A plain navigation controller is only a wrapper, so the name compared is that of its
        // first controller. The test on the exact class name lets a subclass count under its own
        // name.
        if (auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(presented);
            navigation && navigation->className() == "NavigationController") {
            presentedName = navigation->viewControllers().front()->className();
        } else if (presented) {
            presentedName = presented->className();
        }
        EXPECT_EQ(presentedName, c.presented ? c.presented : "");
        if (c.pushed) {
            EXPECT_EQ(nav_->topViewController()->className(), c.pushed);
        } else {
            // When nothing is pushed, the conversation itself must still be on top.
            EXPECT_EQ(nav_->topViewController(), screen_);
        }
        EXPECT_EQ(callees, c.call ? std::vector<std::string>{kStranger} : std::vector<std::string>{});
    }
    VXVoIPMessageCenter::sharedInstance().setCallScreenMakers(nullptr, nullptr);
    // A group offers no call.
    openScreen(VXConversationTypeGroup, kGroup);
    for (const auto& item : screen_->pluginBoardView()->allItems())
        EXPECT_NE(item->tag(), VXConversationViewController::kPluginAudioTag);
}

TEST_F(ConversationInputTest, AlbumPhotosGoInOrderHalfASecondApartWithTheFullFlag) {
    openScreen();
    // Set on purpose, as if a camera photo had gone before: the album has to clear it, or its
    // pictures would be noted as just taken.
    screen_->setIsTakeNewPhoto(true);
    screen_->pluginBoardViewClickedItemWithTag(*screen_->pluginBoardView(),
                                               VXConversationViewController::kPluginAlbumTag);
    driver_.settle(1);
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(nav_->presentedViewController());
    ASSERT_NE(navigation, nullptr);
    auto albums = std::dynamic_pointer_cast<VXAlbumListViewController>(navigation->viewControllers().front());
    ASSERT_NE(albums, nullptr);
    EXPECT_FALSE(albums->libraryList.empty());
    auto receiver = albums->delegate.lock();
    // The cast turns the screen into its delegate base, so that two addresses of the same
    // subobject are compared.
    ASSERT_EQ(receiver.get(), static_cast<VXAlbumListViewControllerDelegate*>(screen_.get()));

    // Three different shapes, with ratios 1.33, 0.75 and 1.0, so that each thumbnail can be
    // matched to its photo and a changed order shows.
    const std::vector<std::shared_ptr<const ui::Image>> photos{conversationtest::picture(40, 30),
                                                               conversationtest::picture(30, 40),
                                                               conversationtest::picture(50, 50)};
    for (bool full : {true, false}) {
        SCOPED_TRACE(full);
        const size_t before = screen_->sent().size();
        receiver->albumListViewControllerSelectedImages(*albums, photos, full);
        // Three intervals of 0.5 s are enough for all three photos, however soon the first one
        // goes.
        advance(VXConversationViewController::kAlbumImageInterval * 3);
        const auto sent = screen_->sent();
        ASSERT_EQ(sent.size(), before + 3);
        for (size_t i = 0; i < 3; ++i) {
            auto image = std::dynamic_pointer_cast<VXImageMessage>(sent[before + i].content);
            ASSERT_NE(image, nullptr);
            // In the chosen order: the thumbnails keep each photo's shape.
            const auto thumbnail = image->thumbnailImage();
            ASSERT_NE(thumbnail, nullptr);
            const ui::Size shape = photos[i]->size();
            // The thumbnail's size may differ from the photo's, and rounding to whole pixels
            // shifts the ratio a little; 0.02 is far less than the gap between any two of the
            // shapes.
            EXPECT_NEAR(thumbnail->size().width / thumbnail->size().height, shape.width / shape.height, 0.02);
            EXPECT_EQ(image->full, full);
            EXPECT_FALSE(sent[before + i].takenPhoto);
            // The clock was moved by a single call, yet each send notes the time at which it fell
            // due, so the gaps can be checked this closely.
            if (i > 0) EXPECT_NEAR(sent[before + i].uptime - sent[before + i - 1].uptime, 0.5, 1e-6);
        }
    }
}

TEST_F(ConversationInputTest, RefusedPhotoAccessPresentsNoAlbum) {
    // Held in a named local so that the setting lasts through the test, and made before the screen
    // opens.
    kqx::testing::SettingsOverride settings(R"({"device.photoLibraryAccess": "denied"})");
    openScreen();
    screen_->pluginBoardViewClickedItemWithTag(*screen_->pluginBoardView(),
                                               VXConversationViewController::kPluginAlbumTag);
    driver_.settle(1);
    // Both possible presenters are checked, since an album brought up by the other one would
    // otherwise go unseen.
    EXPECT_EQ(nav_->presentedViewController(), nullptr);
    EXPECT_EQ(screen_->presentedViewController(), nullptr);
    auto alert = std::dynamic_pointer_cast<ui::AlertView>(driver_.topmostAlertView());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), VXKitLocalizedString("AccessRightTitle"));
}

TEST_F(ConversationInputTest, ACameraPhotoIsSentAsJustTakenAndACancelSendsNothing) {
    auto photo = conversationtest::picture(64, 48);
    // The camera is shared by the whole process, so the picture is taken out again at the end of
    // the test.
    device::Camera::shared().setImage(photo);
    openScreen();
    // The cancel goes first on the same screen: the total is then 0 after it and 1 after the shot,
    // and a photo sent by the cancel would upset both counts.
    for (bool shoot : {false, true}) {
        SCOPED_TRACE(shoot);
        screen_->pluginBoardViewClickedItemWithTag(*screen_->pluginBoardView(),
                                                   VXConversationViewController::kPluginCameraTag);
        driver_.settle(1);
        auto camera =
            std::dynamic_pointer_cast<device::ImagePickerController>(screen_->presentedViewController());
        ASSERT_NE(camera, nullptr);
        // The screen holds on to the picker while it is up and must let go of it on either way
        // out, as checked below.
        EXPECT_EQ(screen_->curPicker(), camera);
        EXPECT_EQ(camera->sourceType(), device::ImagePickerSourceType::Camera);
        ASSERT_TRUE(driver_.tapText(shoot ? device::ImagePickerController::kShutterTitle
                                          : device::ImagePickerController::kCancelTitle));
        driver_.settle(1);
        EXPECT_EQ(screen_->presentedViewController(), nullptr);
        EXPECT_EQ(screen_->curPicker(), nullptr);
        const auto sent = screen_->sent();
        ASSERT_EQ(sent.size(), shoot ? 1u : 0u);
        if (!shoot) continue;
        auto image = std::dynamic_pointer_cast<VXImageMessage>(sent[0].content);
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(sent[0].takenPhoto);
        // The flag is still set after the send; nothing on the camera's way clears it.
        EXPECT_TRUE(screen_->isTakeNewPhoto());
        const auto thumbnail = image->thumbnailImage();
        ASSERT_NE(thumbnail, nullptr);
        EXPECT_NEAR(thumbnail->size().width / thumbnail->size().height, 64.0 / 48.0, 0.02);
    }
    device::Camera::shared().setImage(nullptr);
}

TEST_F(ConversationInputTest, APlaceChosenInThePickerIsSentAndThePickerLeaves) {
    openScreen();
    screen_->pluginBoardViewClickedItemWithTag(*screen_->pluginBoardView(),
                                               VXConversationViewController::kPluginLocationTag);
    driver_.settle(1);
    auto picker = std::dynamic_pointer_cast<VXLocationPickerViewController>(nav_->topViewController());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->delegate.lock().get(),
              static_cast<VXLocationPickerViewControllerDelegate*>(screen_.get()));
    // The places arrive some time after the picker opens, so the clock is moved 0.3 s at a time
    // until the list has something to choose from.
    ASSERT_TRUE(waitFor([&] {
        driver_.settle(0.3);
        return !picker->pois().empty();
    }));
    // Confirms without choosing a row, so what is sent is the picker's current location.
    picker->rightBarButtonItemPressed();
    driver_.settle(1);
    EXPECT_EQ(nav_->topViewController(), screen_);
    const auto places = screen_->sentOf<VXLocationMessage>();
    ASSERT_EQ(places.size(), 1u);
    // The local pointer keeps the picker alive after it has left the navigation stack, so its name
    // can still be read for the comparison.
    EXPECT_EQ(places[0]->locationName.value_or(""), picker->currentLocationName());
    EXPECT_TRUE(places[0]->location.isValid());
}
