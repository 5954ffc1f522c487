/*
 * Shows image, location and voice message cells in a window and checks their frames, their
 * reaction to notices and taps, and the playing of voice clips. model() makes what a cell
 * displays, add() puts the cell on screen with a recording delegate, and setDataModel() lays it
 * out. Part of a cell's work waits in the main queue, so runMain() or the driver has to run before
 * that result can be read. The voice tests share one player and keep messages in the signed-in
 * client's store, so TearDown stops playback before the cells go.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "im/client/VXIMClient.h"
#include "im/client/VXImageMessage.h"
#include "im/client/VXLocationMessage.h"
#include "im/client/VXVoiceMessage.h"
#include "im/kit/conversation/VXContentView.h"
#include "im/kit/conversation/VXImageMessageCell.h"
#include "im/kit/conversation/VXLocationMessageCell.h"
#include "im/kit/conversation/VXVoiceMessageCell.h"
#include "im/kit/conversation/VXVoicePlayer.h"
#include "im/kit/core/VXIM.h"
#include "im/kit/core/VXKitUtility.h"
#include "im/kit/services/VXVoIPMessageCenter.h"
#include "platform/base/Clock.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Timer.h"
#include "platform/device/PcmFiles.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"
#include "tests/im/client/SignedInClient.h"
#include "tests/im/kit/conversation/VXMessageModelTesting.h"

namespace {

using clienttest::kPeer;
using clienttest::kUser;

using vx_testing::kOwn;
using vx_testing::kReceived;

// What the cells told the screen.
struct Screen : VXMessageCellDelegate {
    void didTapMessageCell(const std::shared_ptr<VXMessageModel>& model) override { taps.push_back(model); }
    void didLongTouchMessageCell(const std::shared_ptr<VXMessageModel>& model,
                                 const std::shared_ptr<ui::View>& view) override {
        // longTouches and menuViews grow together, so entry i of one belongs to entry i of the
        // other.
        longTouches.push_back(model);
        menuViews.push_back(view);
    }
    std::vector<std::shared_ptr<VXMessageModel>> taps;
    std::vector<std::shared_ptr<VXMessageModel>> longTouches;
    std::vector<std::shared_ptr<ui::View>> menuViews;
};

// %g keeps six significant digits, so a width of 107.8333 is written 107.833 and expected texts
// have to be rounded the same way.
std::string rect(const ui::Rect& r) {
    char text[96];
    std::snprintf(text, sizeof text, "(%g, %g, %g, %g)", r.x(), r.y(), r.width(), r.height());
    return text;
}

// A sawtooth at 8000 samples a second: 0.2 s gives 1600 samples climbing by 53 from -10000 and
// starting over below 10000. The subtraction is done in size_t and wraps for the lower half, and
// the cast to 16 bits brings the negative value back.
std::string wave(double seconds) {
    std::vector<int16_t> samples(static_cast<size_t>(seconds * 8000));
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>((i * 53) % 20000 - 10000);
    return device::pcm::waveFile(samples, 8000);
}

// The cells of a conversation with the demo recruiter, shown in a window as the screen shows
// them, the client signed in to the sandbox so that what a cell stores lands in the store.
class MediaCellTest : public clienttest::SignedInClientTest {
  protected:
    void SetUp() override {
        SignedInClientTest::SetUp();
        // A fatal failure in the base SetUp returns from that function only, so it is checked here
        // before signing in on a client that is not ready.
        if (HasFatalFailure()) return;
        signIn();
        window_ = std::make_shared<ui::Window>(ui::Rect::make(0, 0, 375, 667));
        window_->makeKeyAndVisible();
    }
    void TearDown() override {
        // The player and the animation timer outlive the cells, so both are stopped while the
        // cells still exist. Then the cells and the window go, and the settle runs what they left
        // queued before the base class takes the client down.
        VXVoicePlayer::defaultPlayer().stopPlayVoice();
        VXVoiceMessageCell::disablePreviousAnimationTimer();
        for (auto& cell : cells_) cell->removeFromSuperview();
        cells_.clear();
        window_.reset();
        driver_.settle();
        SignedInClientTest::TearDown();
    }

    static std::shared_ptr<VXMessageModel> model(unsigned direction, std::shared_ptr<VXMessageContent> content,
                                                 int64_t messageId = 1) {
        // The defaults suit a message that is finished: sentStatus 30 brings neither cover nor
        // failure mark. The nickname is shown for received messages, whose content then starts 30
        // below the cell's top where own content starts at 10.
        auto m = std::make_shared<VXMessageModel>();
        m->conversationType = 1;
        m->targetId = kPeer;
        m->messageId = messageId;
        m->messageDirection = direction;
        m->senderUserId = direction == kOwn ? kUser : kPeer;
        m->isDisplayNickname = direction == kReceived;
        m->sentStatus = 30;
        m->content = std::move(content);
        return m;
    }
    template <class Cell>
    std::shared_ptr<Cell> cell(double width, double height = 180) {
        return add(std::make_shared<Cell>(ui::Rect::make(0, 64, width, height)));
    }
    // On screen as a collection view shows a cell: its content view in it.
    template <class Cell>
    std::shared_ptr<Cell> add(std::shared_ptr<Cell> c) {
        c->setDelegate(screen_);
        c->contentView();
        window_->addSubview(c);
        cells_.push_back(c);
        return c;
    }
    // Runs what the cells queued on the main queue, without moving the clock.
    static void runMain() { base::RunLoop::main().runUntilIdle(); }

    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<Screen> screen_ = std::make_shared<Screen>();
    std::vector<std::shared_ptr<ui::View>> cells_;
    ui::testing::Driver driver_;
};

// --- Image

std::shared_ptr<VXImageMessage> image(ui::Size thumbnail) {
    auto content = std::make_shared<VXImageMessage>();
    content->setThumbnailImage(ui::Image::withColor(ui::Color::rgb255(200, 160, 60), thumbnail));
    return content;
}

// The content is the thumbnail at half size above 121 points of width and at full size up to it:
// 240 by 180 becomes 120 by 90, 121 by 300 stays. The bubble adds 4 in height and 12 in width for
// received, 13 for own messages. Own content 120 wide in a 320 cell starts at 320 - 73 - 120 =
// 127.
TEST_F(MediaCellTest, AnImageIsHalvedOnlyWhenWiderThan121AndSitsInItsBubbleBesideThePortrait) {
    struct Case {
        double width;
        unsigned direction;
        ui::Size thumbnail;
        // Each frame is written in the coordinates of its own superview, so the x values of the
        // three do not compare directly.
        const char *content, *bubble, *picture;
    };
    // Received content starts at 46 + 22 = 68, 30 below the cell's top under the nickname; own
    // content ends 17 + 46 + 10 = 73 points before the right edge.
    const Case cases[] = {
        {320, kReceived, {240, 180}, "(68, 30, 120, 90)", "(-8, 0, 132, 94)", "(10, 2, 120, 90)"},
        {320, kReceived, {121, 300}, "(68, 30, 121, 300)", "(-8, 0, 133, 304)", "(10, 2, 121, 300)"},
        {375, kReceived, {122, 50}, "(68, 30, 61, 25)", "(-8, 0, 73, 29)", "(10, 2, 61, 25)"},
        {320, kOwn, {240, 180}, "(127, 10, 120, 90)", "(0, 0, 133, 94)", "(2, 2, 120, 90)"},
        {375, kOwn, {121, 300}, "(181, 10, 121, 300)", "(0, 0, 134, 304)", "(2, 2, 121, 300)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + (c.direction == kOwn ? " own " : " received ") +
                     std::to_string(c.thumbnail.width));
        auto cell = this->cell<VXImageMessageCell>(c.width);
        cell->setDataModel(model(c.direction, image(c.thumbnail)));
        runMain();
        EXPECT_EQ(rect(cell->messageContentView()->frame()), c.content);
        EXPECT_EQ(rect(cell->bubbleBackgroundView()->frame()), c.bubble);
        EXPECT_EQ(rect(cell->pictureView()->frame()), c.picture);
        // The image keeps its full size; halving touches the frame alone.
        EXPECT_EQ(cell->pictureView()->image()->size(), c.thumbnail);
        EXPECT_EQ(cell->bubbleBackgroundView()->image() != nullptr, true);
        EXPECT_EQ(cell->messageActivityIndicatorView(), nullptr);  // the cover stands in for it
    }
    EXPECT_EQ(VXImageMessageCell::displaySizeOfThumbnail({122, 400}), (ui::Size{61, 200}));
}

// Walks one cell through the life of an outgoing message. In the model 10 stands for sending, 20
// for failed, 30 for sent and 50 for read; the cover shows at 10 and goes at the other three.
TEST_F(MediaCellTest, TheCoverFollowsTheSendingEventsAndASuccessAfterTheReadReceiptKeepsTheReadMark) {
    auto cell = this->cell<VXImageMessageCell>(320);
    cell->setIsDisplayReadStatus(true);
    auto m = model(kOwn, image({240, 180}), 7);
    m->sentStatus = 10;
    cell->setDataModel(m);
    // The cell keeps this one cover and attaches or removes it, so the pointer stays good for the
    // whole test and superview() tells whether it shows.
    const auto cover = cell->progressView();
    EXPECT_EQ(cover->superview(), nullptr);  // decided on the main queue
    runMain();
    ASSERT_EQ(cover->superview(), cell->pictureView());
    EXPECT_EQ(rect(cover->frame()), "(0, 0, 120, 90)");
    EXPECT_TRUE(cover->indicatorView()->isAnimating());
    EXPECT_FALSE(cell->pictureView()->isUserInteractionEnabled());
    EXPECT_EQ(cover->label()->text(), "0%");
    // Spinner 13 above the centre, the percentage 13 below.
    EXPECT_EQ(cover->indicatorView()->center(), (ui::Point{60, 32}));
    // The picture is 120 by 90 with its centre at (60, 45), so the two stand at 45 - 13 = 32 and
    // 45 + 13 = 58.
    EXPECT_EQ(cover->label()->center(), (ui::Point{60, 58}));

    struct Step {
        int64_t messageId;
        const char* action;
        int64_t progress;
        unsigned sentStatusBefore;  // 0: leave the model as it is
        unsigned sentStatus;
        bool covered;
        const char* percent;
        bool readMark;
    };
    // The steps build on one another. The progress for message 8 is ignored, the label keeps its
    // 37% through a new begin, and the late success must not put a model at 50 back to 30, which
    // would lose the read mark.
    const Step steps[] = {
        {7, CONVERSATION_CELL_STATUS_SEND_PROGRESS, 37, 0, 10, true, "37%", false},
        {8, CONVERSATION_CELL_STATUS_SEND_PROGRESS, 90, 0, 10, true, "37%", false},  // another message
        {7, CONVERSATION_CELL_STATUS_SEND_FAILED, 0, 0, 20, false, "37%", false},
        {7, CONVERSATION_CELL_STATUS_SEND_BEGIN, 0, 0, 10, true, "37%", false},
        {7, CONVERSATION_CELL_STATUS_SEND_SUCCESS, 0, 0, 30, false, "37%", false},
        {7, CONVERSATION_CELL_STATUS_SEND_HASREAD, 0, 30, 30, false, "37%", false},  // not yet read
        {7, CONVERSATION_CELL_STATUS_SEND_HASREAD, 0, 50, 50, false, "37%", true},   // the screen set 50
        {7, CONVERSATION_CELL_STATUS_SEND_SUCCESS, 0, 0, 50, false, "37%", true},    // the second success
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.action) + " " + std::to_string(s.messageId));
        // The read notice carries no status: the cell goes by what the model says, so at 30 the
        // mark stays hidden and at 50 it appears.
        if (s.sentStatusBefore) m->sentStatus = s.sentStatusBefore;
        VXPostMessageCellNotification(s.messageId, s.action, s.progress);
        runMain();
        EXPECT_EQ(m->sentStatus, s.sentStatus);
        EXPECT_EQ(cover->superview() != nullptr, s.covered);
        EXPECT_EQ(cell->pictureView()->isUserInteractionEnabled(), !s.covered);
        EXPECT_EQ(cover->label()->text(), s.percent);
        EXPECT_EQ(!cell->messageHasReadStatusView()->isHidden(), s.readMark);
        EXPECT_EQ(!cell->messageFailedStatusView()->isHidden(), s.sentStatus == 20);
    }

    // Without read receipts shown, a read event changes nothing.
    auto other = this->cell<VXImageMessageCell>(320);
    // The model is already at 50, so the display flag, left unset on this cell, is all that keeps
    // the mark hidden.
    auto sent = model(kOwn, image({100, 100}), 9);
    sent->sentStatus = 50;
    other->setDataModel(sent);
    runMain();
    VXPostMessageCellNotification(9, CONVERSATION_CELL_STATUS_SEND_HASREAD);
    runMain();
    EXPECT_TRUE(other->messageHasReadStatusView()->isHidden());

    // A reused cell does not keep the cover of the message it showed while that one was sending.
    m->sentStatus = 10;
    cell->setDataModel(m);
    runMain();
    ASSERT_NE(cover->superview(), nullptr);
    cell->setDataModel(sent);
    runMain();
    // The new model is at 50, so the cell must drop the cover; a spinner left animating would go
    // on unseen.
    EXPECT_EQ(cover->superview(), nullptr);
    EXPECT_FALSE(cover->indicatorView()->isAnimating());
}

// --- Location

std::shared_ptr<VXLocationMessage> place(const std::string& name, bool snapshot) {
    auto content = std::make_shared<VXLocationMessage>();
    content->location = {22.5470, 114.1220};
    content->locationName = name;
    // The snapshot is twice the 180 by 103.5 at which the cell shows it.
    if (snapshot) content->thumbnailImage = ui::Image::withColor(ui::Color::rgb255(90, 140, 200), {360, 207});
    return content;
}

TEST_F(MediaCellTest, ALocationShowsItsSnapshotOrThePlaceholderWithTheNameAlongTheBottom) {
    struct Case {
        double width;
        unsigned direction;
        const char *content, *bubble, *picture;
    };
    // Sizes follow the image cell: the bubble is 12 or 13 wider and 4 higher than the content, and
    // own content starts at 320 - 73 - 180 = 67. The name takes the lowest 20 points, from 103.5 -
    // 20 = 83.5.
    const Case cases[] = {
        {320, kReceived, "(68, 30, 180, 103.5)", "(-8, 0, 192, 107.5)", "(10, 2, 180, 103.5)"},
        {375, kReceived, "(68, 30, 180, 103.5)", "(-8, 0, 192, 107.5)", "(10, 2, 180, 103.5)"},
        {320, kOwn, "(67, 10, 180, 103.5)", "(0, 0, 193, 107.5)", "(2, 2, 180, 103.5)"},
        {375, kOwn, "(122, 10, 180, 103.5)", "(0, 0, 193, 107.5)", "(2, 2, 180, 103.5)"},
    };
    // imageNamed has to give the same object on each call for the pointer comparison below to
    // pass.
    const auto placeholder = VXKitUtility::imageNamed("default_location", "Vexaro.bundle");
    ASSERT_NE(placeholder, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + (c.direction == kOwn ? " own" : " received"));
        auto cell = this->cell<VXLocationMessageCell>(c.width);
        auto shown = place("水贝珠宝大厦", true);
        cell->setDataModel(model(c.direction, shown));
        EXPECT_EQ(rect(cell->messageContentView()->frame()), c.content);
        EXPECT_EQ(rect(cell->bubbleBackgroundView()->frame()), c.bubble);
        EXPECT_EQ(rect(cell->pictureView()->frame()), c.picture);
        EXPECT_EQ(rect(cell->locationNameLabel()->frame()), "(0, 83.5, 180, 20)");
        EXPECT_EQ(cell->locationNameLabel()->text(), "水贝珠宝大厦");
        // Compares pointers: the cell must show the message's very image, not an equal copy.
        EXPECT_EQ(cell->pictureView()->image(), shown->thumbnailImage);
        // The same cell, reused for a place sent without a snapshot.
        cell->setDataModel(model(c.direction, place("罗湖商业城", false), 2));
        EXPECT_EQ(cell->pictureView()->image(), placeholder);
        EXPECT_EQ(cell->locationNameLabel()->text(), "罗湖商业城");
    }
}

// The body's tap and long press reach the screen, with the view the menu points at; a cell
// without a screen takes both without harm.
TEST_F(MediaCellTest, ATapOpensTheMessageAndALongPressAsksForTheMenuOverTheBody) {
    auto imageCell = cell<VXImageMessageCell>(375);
    auto imageModel = model(kReceived, image({120, 90}), 11);
    imageCell->setDataModel(imageModel);
    // Starts at 260, below the first cell's end at 64 + 180 = 244, so that a tap lands on one cell
    // only.
    auto locationCell = add(std::make_shared<VXLocationMessageCell>(ui::Rect::make(0, 260, 375, 180)));
    auto locationModel = model(kOwn, place("水贝珠宝大厦", true), 12);
    locationCell->setDataModel(locationModel);
    driver_.settle();
    driver_.snapshot("image-and-location-cells");  // with KQX_SNAPSHOTS set

    ASSERT_TRUE(driver_.tap(imageCell->bubbleBackgroundView()));
    ASSERT_TRUE(driver_.tap(locationCell->bubbleBackgroundView()));
    ASSERT_TRUE(driver_.longPress(imageCell->bubbleBackgroundView(), 1));
    ASSERT_TRUE(driver_.longPress(locationCell->bubbleBackgroundView(), 1));
    // Still two after both long presses: a long press must not count as a tap as well.
    ASSERT_EQ(screen_->taps.size(), 2u);
    EXPECT_EQ(screen_->taps[0], imageModel);
    EXPECT_EQ(screen_->taps[1], locationModel);
    ASSERT_EQ(screen_->longTouches.size(), 2u);
    EXPECT_EQ(screen_->longTouches[0], imageModel);
    EXPECT_EQ(screen_->menuViews[0], imageCell->pictureView());
    EXPECT_EQ(screen_->longTouches[1], locationModel);
    EXPECT_EQ(screen_->menuViews[1], locationCell->pictureView());

    imageCell->setDelegate({});
    locationCell->setDelegate({});
    EXPECT_TRUE(driver_.longPress(imageCell->bubbleBackgroundView(), 1));
    EXPECT_TRUE(driver_.tap(locationCell->bubbleBackgroundView()));
    EXPECT_EQ(screen_->taps.size(), 2u);
}

// --- Voice

std::shared_ptr<VXVoiceMessage> clip(int64_t seconds, std::optional<std::string> data) {
    // The length is given apart from the audio, so a clip can claim 60 s and hold 0.2 s, or hold
    // nothing at all.
    return VXVoiceMessage::messageWithAudio(std::move(data), seconds);
}

class VoiceCellTest : public MediaCellTest {
  protected:
    // A received voice message of the recruiter's, stored unheard.
    std::shared_ptr<VXMessageModel> stored(std::shared_ptr<VXVoiceMessage> content) {
        // Goes through the client's store, because playing marks the message as heard there under
        // its id. A failed insert is reported and the id becomes 0, so the test runs on without
        // touching a null message.
        auto message = VXIMClient::sharedVXIMClient().insertMessage(VXConversationTypePrivate, kPeer, kPeer, 0, content);
        EXPECT_TRUE(message && message->messageId > 0);
        auto m = model(kReceived, content, message ? message->messageId : 0);
        m->receivedStatus = 0;
        return m;
    }
    static unsigned storedStatus(int64_t messageId) {
        auto message = VXIMClient::sharedVXIMClient().getMessage(messageId);
        // 99 means that no such message is stored; it matches none of the statuses compared with.
        return message ? message->receivedStatus : 99;
    }
    static std::string icon(const VXVoiceMessageCell& cell) {
        for (const std::string name : {"from_voice_play", "to_voice_play"}) {
            // Names the icon by comparing image pointers: the bare name is the icon at rest, a
            // digit from 0 to 3 is a frame of the animation, and ? means none of them.
            if (cell.playVoiceView()->image() == VXKitUtility::imageNamed(name, "Vexaro.bundle")) return name;
            for (int i = 0; i < 4; ++i)
                if (cell.playVoiceView()->image() == VXKitUtility::imageNamed(name + std::to_string(i), "Vexaro.bundle"))
                    return name + std::to_string(i);
        }
        return "?";
    }
    VXVoicePlayer& player_ = VXVoicePlayer::defaultPlayer();
};

TEST_F(VoiceCellTest, TheBubbleGrowsWithTheLengthWithoutBoundAndOnlyUnheardReceivedMessagesBearTheMark) {
    // The expected widths hold for a limit of 60 s: they fit 70 + 110 * seconds / 60, so 30 s
    // gives 125, 60 s gives 180, and 120 s goes on to 290 instead of stopping at 180.
    ASSERT_EQ(VXIM::sharedVXIM().maxVoiceDuration(), 60u);
    struct Case {
        double width;
        unsigned direction;
        int64_t seconds;
        unsigned receivedStatus;
        double bubbleWidth;
        const char *content, *icon, *label;
        bool mark;
    };
    // Received content is 36 wider than its bubble; own content is as wide as the bubble and ends
    // 60 before the cell's edge: 375 - 60 - 125 = 190. Status 0 and 1 both count as unheard, 2 as
    // heard, and own messages bear no mark even at 0.
    const Case cases[] = {
        {320, kReceived, 1, 0, 71.833, "(68, 30, 107.833, 150)", "(20, 10, 16, 16)", "(33.8333, 0, 36, 36)", true},
        {375, kReceived, 30, 1, 125, "(68, 30, 161, 150)", "(20, 10, 16, 16)", "(87, 0, 36, 36)", true},
        {320, kReceived, 60, 2, 180, "(68, 30, 216, 150)", "(20, 10, 16, 16)", "(142, 0, 36, 36)", false},
        {320, kOwn, 60, 0, 180, "(80, 10, 180, 36)", "(144, 10, 16, 16)", "(3, 0, 36, 36)", false},
        {375, kOwn, 30, 0, 125, "(190, 10, 125, 36)", "(89, 10, 16, 16)", "(3, 0, 36, 36)", false},
        {375, kOwn, 120, 0, 290, "(25, 10, 290, 36)", "(254, 10, 16, 16)", "(3, 0, 36, 36)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + (c.direction == kOwn ? " own " : " received ") +
                     std::to_string(c.seconds) + " s");
        auto cell = this->cell<VXVoiceMessageCell>(c.width);
        // The bubble must follow the claimed length and not the 0.2 s of audio.
        auto m = model(c.direction, clip(c.seconds, wave(0.2)));
        m->receivedStatus = c.receivedStatus;
        cell->setDataModel(m);
        // 71.833 is 71.8333 cut short, hence the tolerance.
        EXPECT_NEAR(cell->bubbleBackgroundView()->frame().width(), c.bubbleWidth, 0.001);
        EXPECT_EQ(rect(cell->messageContentView()->frame()), c.content);
        EXPECT_EQ(rect(cell->playVoiceView()->frame()), c.icon);
        EXPECT_EQ(rect(cell->voiceDurationLabel()->frame()), c.label);
        EXPECT_EQ(cell->voiceDurationLabel()->text(), std::to_string(c.seconds) + "''");
        EXPECT_EQ(icon(*cell), c.direction == kOwn ? "to_voice_play" : "from_voice_play");
        ASSERT_EQ(cell->voiceUnreadTagView() != nullptr, c.mark);
        if (c.mark) {
            // 5 right of the label, centred on it.
            const ui::Rect label = cell->voiceDurationLabel()->frame();
            EXPECT_EQ(cell->voiceUnreadTagView()->frame().x(), label.maxX() + 5);
            EXPECT_EQ(cell->voiceUnreadTagView()->frame().midY(), label.midY());
            EXPECT_EQ(cell->voiceUnreadTagView()->superview(), cell->messageContentView());
        }
        // Reused for a heard message, the mark goes.
        m->receivedStatus = 2;
        cell->setDataModel(m);
        EXPECT_EQ(cell->voiceUnreadTagView(), nullptr);
    }
}

TEST_F(VoiceCellTest, ATapPlaysAndASecondStopsAnotherCellsTapHandsPlaybackOverAndReuseFollowsThePlayingMessage) {
    auto first = cell<VXVoiceMessageCell>(375);
    auto second = add(std::make_shared<VXVoiceMessageCell>(ui::Rect::make(0, 300, 375, 120)));
    auto one = stored(clip(3, wave(3)));
    auto two = stored(clip(2, wave(2)));
    first->setDataModel(one);
    second->setDataModel(two);
    driver_.settle();

    // Playing: the mark goes, the store hears of it, the icon runs through its frames.
    ASSERT_TRUE(driver_.tap(first->bubbleBackgroundView()));
    EXPECT_EQ(first->voiceUnreadTagView(), nullptr);
    EXPECT_EQ(storedStatus(one->messageId), 2u);
    EXPECT_TRUE(player_.isPlaying());
    EXPECT_EQ(player_.messageId(), one->messageId);
    EXPECT_TRUE(first->isAnimating());
    // The first frame, 1, is there right after the tap; four timer steps then give 2, 3, 0 and 1,
    // so the numbers wrap after 3.
    std::vector<std::string> frames{icon(*first)};
    for (int i = 0; i < 4; ++i) {
        // Moving the clock by one interval fires the animation timer once.
        base::Clock::advance(VXVoiceMessageCell::kAnimationInterval);
        frames.push_back(icon(*first));
    }
    EXPECT_EQ(frames, (std::vector<std::string>{"from_voice_play1", "from_voice_play2", "from_voice_play3",
                                                "from_voice_play0", "from_voice_play1"}));
    ASSERT_EQ(screen_->taps.size(), 1u);
    EXPECT_EQ(screen_->taps[0], one);
    driver_.snapshot("voice-cell-playing");  // with KQX_SNAPSHOTS set

    // The other message: the first's icon goes still, the second plays.
    ASSERT_TRUE(driver_.tap(second->bubbleBackgroundView()));
    // One player serves both cells, so starting the second clip has to still the first cell's
    // icon.
    EXPECT_FALSE(first->isAnimating());
    EXPECT_EQ(icon(*first), "from_voice_play");
    EXPECT_TRUE(second->isAnimating());
    EXPECT_EQ(player_.messageId(), two->messageId);
    EXPECT_TRUE(player_.isPlaying());

    // The first cell scrolls away and comes back as the playing message: it animates again;
    // reused for another message it stops.
    first->setDataModel(two);
    EXPECT_TRUE(first->isAnimating());
    first->setDataModel(one);
    EXPECT_FALSE(first->isAnimating());
    EXPECT_EQ(icon(*first), "from_voice_play");

    // The playing message tapped again: it stops and its icon is still.
    ASSERT_TRUE(driver_.tap(second->bubbleBackgroundView()));
    EXPECT_FALSE(player_.isPlaying());
    EXPECT_FALSE(second->isAnimating());
    EXPECT_EQ(icon(*second), "from_voice_play");

    // Played to its end, the icon stops by itself.
    ASSERT_TRUE(driver_.tap(first->bubbleBackgroundView()));
    EXPECT_TRUE(first->isAnimating());
    // Past the 3 s of the clip, so the player ends it without a tap.
    base::Clock::advance(3.1);
    driver_.settle();
    EXPECT_FALSE(player_.isPlaying());
    EXPECT_FALSE(first->isAnimating());
    EXPECT_EQ(icon(*first), "from_voice_play");
}

// The app going to the background, a voice call starting (posted from the call's own thread)
// and the screen's stop notice each stop playback and the icon; a call ending changes nothing.
TEST_F(VoiceCellTest, BackgroundACallAndTheScreensStopNoticeStopPlaybackOnTheMainThread) {
    struct Case {
        const char* name;
        std::function<void()> post;
        bool stops;
    };
    auto& center = base::NotificationCenter::defaultCenter();
    const Case cases[] = {
        {"background", [&] { center.post(ui::kApplicationDidEnterBackgroundNotification); }, true},
        {"stop notice", [&] { center.post(kNotificationStopVoicePlayer); }, true},
        {"call starts",
         [&] {
             // Joining makes sure that the notice has been posted before the next line runs, while
             // its handling may still wait in the main queue.
             std::thread([&] { center.post(kVoIPRunningStateNotification, std::make_shared<bool>(true)); }).join();
         },
         true},
        {"call ends",
         [&] {
             std::thread([&] { center.post(kVoIPRunningStateNotification, std::make_shared<bool>(false)); }).join();
         },
         false},
    };
    auto cell = this->cell<VXVoiceMessageCell>(320);
    auto m = stored(clip(5, wave(5)));
    cell->setDataModel(m);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cell->playVoice();
        ASSERT_TRUE(player_.isPlaying());
        ASSERT_TRUE(cell->isAnimating());
        c.post();
        runMain();
        EXPECT_EQ(player_.isPlaying(), !c.stops);
        EXPECT_EQ(cell->isAnimating(), !c.stops);
        if (c.stops) EXPECT_EQ(icon(*cell), "from_voice_play");
        // The call-end case leaves the clip playing, so both player and icon are stopped here to
        // give the next case the same start.
        VXVoicePlayer::defaultPlayer().stopPlayVoice();
        cell->disableCurrentAnimationTimer();
    }

    // The call's notice is handled on the main queue, not on the thread that posted it.
    cell->playVoice();
    std::thread([&] { center.post(kVoIPRunningStateNotification, std::make_shared<bool>(true)); }).join();
    // The thread has finished but the main queue has not run, so playback must still go on; it
    // stops at runMain().
    EXPECT_TRUE(player_.isPlaying());
    EXPECT_TRUE(cell->isAnimating());
    runMain();
    EXPECT_FALSE(player_.isPlaying());
    EXPECT_FALSE(cell->isAnimating());
}

// Listening is stored at the tap even when the clip cannot be played; a clip without audio
// leaves the icon still (and whatever plays plays on).
TEST_F(VoiceCellTest, AnUnplayableClipIsStillStoredAsHeardAndAClipWithoutDataLeavesTheIconStill) {
    struct Case {
        const char* name;
        std::optional<std::string> data;
    };
    const Case cases[] = {{"not a wave", std::string("RIFF-but-not-really")}, {"no data", std::nullopt}};
    auto other = this->cell<VXVoiceMessageCell>(375);
    auto playing = stored(clip(5, wave(5)));
    other->setDataModel(playing);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        other->playVoice();
        ASSERT_TRUE(player_.isPlaying());
        auto cell = this->cell<VXVoiceMessageCell>(375);
        auto m = stored(clip(4, c.data));
        cell->setDataModel(m);
        ASSERT_NE(cell->voiceUnreadTagView(), nullptr);
        // The cells of this test lie on one another at the same place, where a tap would reach the
        // top one; calling the method names the cell.
        cell->playVoice();
        EXPECT_EQ(cell->voiceUnreadTagView(), nullptr);
        // Status 2 is written to the store although the clip gives no sound.
        EXPECT_EQ(storedStatus(m->messageId), 2u);
        EXPECT_FALSE(cell->isAnimating());
        EXPECT_EQ(icon(*cell), "from_voice_play");
        base::Clock::advance(1);
        EXPECT_EQ(icon(*cell), "from_voice_play");
        if (!c.data) {
            // Nothing was there to play: the other message plays on, its icon running.
            EXPECT_TRUE(player_.isPlaying());
            EXPECT_EQ(player_.messageId(), playing->messageId);
            EXPECT_TRUE(other->isAnimating());
        }
        // playVoice() itself reports the tap to the screen, so the message appears here without
        // any gesture.
        EXPECT_EQ(screen_->taps.back(), m);
        player_.stopPlayVoice();
        other->disableCurrentAnimationTimer();
    }
}

}  // namespace
