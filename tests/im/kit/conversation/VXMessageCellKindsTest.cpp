/*
 * Binds message models to conversation cells and small views, then checks frames, texts, reported
 * taps, memory use and drawn pixels. Most cell tests take the same path: content is wrapped into a
 * model, setDataModel lays the cell out at once, and the test reads the subviews back. The tap
 * tests put the cell in a window, drive it with simulated touches and compare the strings a
 * recording delegate collected. Picture loading goes through a shared loader and the main run
 * loop, so the fixture settles and cancels both after each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "im/client/VXMessage.h"
#include "im/client/VXRichContentMessage.h"
#include "im/client/VXUserInfo.h"
#include "im/kit/conversation/VXContentView.h"
#include "im/kit/conversation/VXConversationCollectionViewHeader.h"
#include "im/kit/conversation/VXOldMessageNotificationMessage.h"
#include "im/kit/conversation/VXOldMessageNotificationMessageCell.h"
#include "im/kit/conversation/VXRichContentMessageCell.h"
#include "im/kit/conversation/VXTipLabel.h"
#include "im/kit/conversation/VXUnknownMessageCell.h"
#include "im/kit/core/VXIM.h"
#include "platform/base/RunLoop.h"
#include "platform/net/ImageFetcher.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Render.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"
#include "sandbox/BackendServer.h"
#include "tests/im/kit/conversation/VXAttributedLabelTesting.h"
#include "tests/support/AllocatedBytes.h"
#include "tests/support/BlackPng.h"
#include "tests/support/GreyJpeg.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Direction 2 is a received message, sent by the conversation's own target; the other direction
// used here, 1, gets a different sender. The default id 11 is the number that ends the reports
// expected in the tap tests.
std::shared_ptr<VXMessageModel> modelWith(std::shared_ptr<VXMessageContent> content, unsigned direction = 2,
                                          int64_t id = 11) {
    VXMessage message(VXConversationType(1), "561207", VXMessageDirection(direction), id, std::move(content));
    message.senderUserId = direction == 2 ? "561207" : "238514";
    message.sentStatus = 30;
    return VXMessageModel::modelWithMessage(message);
}

// Notes the cell's reports; takes links only when asked to.
struct Delegate : VXMessageCellDelegate {
    void didTapMessageCell(const std::shared_ptr<VXMessageModel>& m) override {
        heard.push_back("body " + std::to_string(m->messageId));
    }
    void didLongTouchMessageCell(const std::shared_ptr<VXMessageModel>& m,
                                 const std::shared_ptr<ui::View>& view) override {
        // A missing view is written as "-", so it shows up as a readable mismatch instead of a
        // null dereference.
        heard.push_back("long " + std::to_string(m->messageId) + " " + (view ? view->className() : "-"));
    }
    // Reports in order of arrival. Tests compare the whole list, so an extra or repeated report
    // fails as surely as a missing one.
    std::vector<std::string> heard;
};
// Adds the link interface to the same recorder, so link reports and body reports land in one list
// and their order can be checked.
struct LinkDelegate : Delegate, VXMessageCellUrlDelegate {
    void didTapUrlInMessageCell(const std::string& url, const std::shared_ptr<VXMessageModel>& m) override {
        heard.push_back("link " + url + " " + std::to_string(m->messageId));
    }
};

class VXMessageCellKindsTest : public ::testing::Test {
  protected:
    // Queued work runs first, while the loader is still active; whatever is still loading is then
    // cancelled, so that it cannot spill over into the next test through the shared loader.
    void TearDown() override {
        base::RunLoop::main().runUntilIdle();
        ui::ImageLoader::shared().cancelAll();
    }
};

// Long enough to fill the digest's full height of 60 beside the picture, which the layout test
// requires of it exactly.
const std::string kLongDigest =
    "周大福、老凤祥等品牌本周金价再度上调，足金饰品报价普遍突破每克七百元，业内人士提醒消费者理性购买，"
    "同时关注回收渠道的价格差异与工费标准，婚庆旺季将至，镶嵌类产品需求回暖，多家门店开始招聘导购与鉴定师。";

TEST_F(VXMessageCellKindsTest, AnArticleCardIsLaidOutFromItsTitleAndItsDigestCutAt60) {
    struct Case {
        const char* what;
        std::optional<std::string> title;
        std::optional<std::string> digest;
        unsigned direction;
        double width;
        // Left edge of the 200-wide content area. A received one starts at 68; an own one keeps
        // the same 68 on the right, so 320 - 200 - 68 = 52 and 375 - 200 - 68 = 107.
        double contentX;
    };
    const std::vector<Case> cases = {
        {"short, received", "今日金价", "足金 698 元/克", 2, 320, 68},
        {"no digest, own", "今日金价", std::nullopt, 1, 320, 52},
        {"long digest, own at 375", "婚庆旺季：镶嵌类产品需求回暖，门店招聘导购与鉴定师", kLongDigest, 1, 375,
         107},
        {"nothing", std::nullopt, std::nullopt, 2, 375, 68},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto cell = std::make_shared<VXRichContentMessageCell>(ui::Rect::make(0, 0, c.width, 200));
        auto content = VXRichContentMessage::messageWithTitle(c.title, c.digest, "http://127.0.0.1:9/p.jpg",
                                                              "http://127.0.0.1:9/a", std::nullopt);
        // The frames are read straight after binding, without running the loop: the layout must
        // not wait for the picture to arrive.
        cell->setDataModel(modelWith(content, c.direction));
        const double th = cell->titleLabel()->frame().height();
        const ui::Rect digest = cell->digestLabel()->frame();
        // The title's height is the base of the numbers below. Without a title it is 0 and the
        // card closes up: the picture moves to y = 8 and the card is 78 high.
        EXPECT_EQ(th == 0, !c.title);
        EXPECT_EQ(cell->titleLabel()->frame(), ui::Rect::make(4, 4, 192, th));
        EXPECT_EQ(cell->richContentImageView()->frame(), ui::Rect::make(4, th + 8, 60, 60));
        // The digest starts 8 right of the picture, 4 + 60 + 8 = 72, and may be 124 wide, which
        // leaves a margin of 4 inside the 200-wide card: 72 + 124 + 4 = 200.
        EXPECT_EQ(digest.x(), 72);
        EXPECT_EQ(digest.y(), th + 8);
        EXPECT_LE(digest.width(), 124);
        EXPECT_LE(digest.height(), 60);
        // Only the drawn height is limited. The label keeps the complete digest, as the text check
        // below shows.
        if (c.digest == kLongDigest) EXPECT_EQ(digest.height(), 60);
        EXPECT_EQ(digest.height() == 0, !c.digest);
        EXPECT_EQ(cell->bubbleBackgroundView()->frame(), ui::Rect::make(0, 0, 200, th + 78));
        // The content area stops below the digest: without one the card reaches below it.
        EXPECT_EQ(cell->messageContentView()->frame(),
                  ui::Rect::make(c.contentX, 10, 200, th + 8 + digest.height() + 14));
        EXPECT_EQ(cell->titleLabel()->text(), c.title.value_or(""));
        EXPECT_EQ(cell->digestLabel()->text(), c.digest.value_or(""));
        EXPECT_EQ(cell->richContentImageURL(), "http://127.0.0.1:9/p.jpg");
    }
}

// The link comes first, then the picture's address, then a plain report of the message. A missing
// and an empty link both fall through to the picture.
TEST_F(VXMessageCellKindsTest, ATapOnAnArticleOpensItsLinkOrItsPictureElseReportsTheMessage) {
    struct Case {
        const char* what;
        std::optional<std::string> url;
        std::optional<std::string> imageURL;
        bool takesLinks;
        std::string heard;
    };
    const std::vector<Case> cases = {
        {"link", "http://jobs.example.com/a/1", "http://img.example.com/1.jpg", true,
         "link http://jobs.example.com/a/1 11"},
        {"picture only", std::nullopt, "http://img.example.com/1.jpg", true,
         "link http://img.example.com/1.jpg 11"},
        {"empty link", "", "http://img.example.com/2.jpg", true, "link http://img.example.com/2.jpg 11"},
        {"neither", std::nullopt, std::nullopt, true, "body 11"},
        {"a delegate without links", "http://jobs.example.com/a/1", std::nullopt, false, "body 11"},
        {"secure link in capitals", "HTTPS://jobs.example.com/a/2", std::nullopt, true,
         "link HTTPS://jobs.example.com/a/2 11"},
        // The article's author wrote these: only web addresses open.
        {"script link", "javascript:alert(1)", "http://img.example.com/1.jpg", true, "body 11"},
        {"file link", "file:///etc/passwd", std::nullopt, true, "body 11"},
        {"file picture", std::nullopt, "file:///data/kqx/Documents/a.jpg", true, "body 11"},
        {"mail link", "mailto:hr@example.com", std::nullopt, true, "body 11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto window = std::make_shared<ui::Window>();
        window->makeKeyAndVisible();
        auto cell = std::make_shared<VXRichContentMessageCell>(ui::Rect::make(0, 0, 320, 200));
        window->addSubview(cell);
        // The cell is handed a plain Delegate pointer in both cases, so it has to find out at run
        // time whether the object also takes links. Without that interface even a good web link
        // becomes a body report.
        std::shared_ptr<Delegate> delegate =
            c.takesLinks ? std::make_shared<LinkDelegate>() : std::make_shared<Delegate>();
        cell->setDelegate(delegate);
        cell->setDataModel(modelWith(
            VXRichContentMessage::messageWithTitle("标题", "摘要", c.imageURL, c.url, std::nullopt)));
        ui::testing::Driver driver;
        driver.settle();
        ASSERT_TRUE(driver.tap(cell->digestLabel()));
        ASSERT_TRUE(driver.longPress(cell->bubbleBackgroundView(), 1.0));
        // Exactly two entries: the tap gives one report, and the long press gives its own without
        // adding a second tap. The view passed along is the bubble's image view.
        EXPECT_EQ(delegate->heard, (std::vector<std::string>{c.heard, "long 11 ImageView"}));
    }
}

// Fault pinned: an article's picture and the sender's portrait were decoded whole, whatever
// size the peer's picture claimed (a 38 KB PNG of 6300 x 6300 is 160 MB of pixels), and a
// picture dearer than the memory cache was decoded again at each binding. Each is decoded for
// its box, holding little more than the result, and kept so: binding the cell again shows both
// from memory at once, decoding and fetching nothing.
TEST_F(VXMessageCellKindsTest, APeersHugePicturesAreDecodedForTheirBoxesAndABoundCellAgainDecodesNothing) {
    // At four bytes a pixel, 6300 x 6300 comes to 158,760,000 bytes and 6000 x 4000 to 96,000,000.
    // Both strings are declared before the server, whose handler refers to them, so they outlive
    // it.
    const std::string png = kqx::testing::blackPng(6300, 6300);
    const std::string jpeg = kqx::testing::greyJpeg(6000, 4000);
    sandbox::BackendServer server{sandbox::BackendServer::Options{}};
    server.handlePage("/pictures/", [&](const std::string& path) -> sandbox::RawAnswer {
        if (path == "/pictures/huge.png") return {200, png, "image/png", {}};
        if (path == "/pictures/huge.jpg") return {200, jpeg, "image/jpeg", {}};
        return {404, "", "text/plain", {}};
    });
    ASSERT_GT(server.start(), 0);
    // The addresses contain the server's port, so they are built only after it has started.
    const std::string root = "http://127.0.0.1:" + std::to_string(server.port()) + "/pictures/";
    // The cache is asked by address and box together. These boxes must match the ones the cell
    // loads with, or the lookups below would not find its pictures.
    const ui::ImageBox articleBox{VXRichContentMessageCell::kRichContentPictureSide,
                                  VXRichContentMessageCell::kRichContentPictureSide};
    const ui::ImageBox portraitBox(VXIM::sharedVXIM().globalMessagePortraitSize());
    // The two formats swap places, so each decoder is measured for the article's box as well as
    // for the portrait's.
    const struct {
        const char* what;
        std::string picture;
        std::string portrait;
    } cases[] = {
        {"a PNG article, a JPEG portrait", root + "huge.png", root + "huge.jpg"},
        {"a JPEG article, a PNG portrait", root + "huge.jpg", root + "huge.png"},
    };
    auto pixelsOf = [](const std::shared_ptr<const ui::Image>& image) {
        // Widened before multiplying, so a large picture cannot overflow int. No picture counts as
        // 0 pixels, which fails the lower limits below.
        return image ? uint64_t(image->pixelWidth()) * uint64_t(image->pixelHeight()) : 0;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both cases use the same two addresses. Emptying the memory cache keeps the second case
        // from being served by what the first one decoded.
        ui::ImageLoader::shared().clearMemory();
        auto content = VXRichContentMessage::messageWithTitle("今日金价", "足金 698 元/克", c.picture,
                                                              "http://127.0.0.1:9/a", std::nullopt);
        content->senderUserInfo = std::make_shared<VXUserInfo>("561207", "金辉珠宝", c.portrait);
        const auto model = modelWith(content);

        auto cell = std::make_shared<VXRichContentMessageCell>(ui::Rect::make(0, 0, 320, 200));
        size_t growth = 0;
        {
            // The model and the cell exist before measuring starts, so the growth covers binding
            // and loading only. It is read after the last load has ended and before the peak
            // object goes out of scope.
            kqx::testing::AllocationPeak peak;
            cell->setDataModel(model);
            ASSERT_TRUE(kqx::testing::waitFor([] { return ui::ImageLoader::shared().runningLoads() == 0; }));
            growth = peak.growth();
        }
        const auto picture = cell->richContentImageView()->image();
        const auto portrait = cell->portraitImageView()->image();
        // Compares pointers: the cell must show the very object the cache holds. Two nulls would
        // be equal too, but the pixel counts below then fail.
        ASSERT_EQ(picture, ui::ImageLoader::shared().imageFromMemoryCache(c.picture, articleBox));
        ASSERT_EQ(portrait, ui::ImageLoader::shared().imageFromMemoryCache(c.portrait, portraitBox));
        // The lower limit catches a picture decoded too small for its box, the upper one a picture
        // decoded larger than the box allows.
        EXPECT_GT(pixelsOf(picture), articleBox.maxPixels() / 2);
        EXPECT_LE(pixelsOf(picture), articleBox.maxPixels());
        EXPECT_GT(pixelsOf(portrait), portraitBox.maxPixels() / 2);
        EXPECT_LE(pixelsOf(portrait), portraitBox.maxPixels());
        EXPECT_LT(growth, size_t(16 * 1024 * 1024));  // not the 96 or 160 MB of either whole

        // Bound again, as a list reuses it, and in a new cell: both at once, from memory.
        auto fresh = std::make_shared<VXRichContentMessageCell>(ui::Rect::make(0, 0, 320, 200));
        for (const auto& again : {cell, fresh}) {
            again->setDataModel(model);
            // Nothing runs the loop between binding and these checks, so the pictures have to be
            // set within setDataModel itself. The new cell shows that they come from the shared
            // cache and not from what the old cell still held.
            EXPECT_EQ(again->richContentImageView()->image(), picture);
            EXPECT_EQ(again->portraitImageView()->image(), portrait);
            EXPECT_EQ(ui::ImageLoader::shared().runningLoads(), 0u);
            EXPECT_EQ(net::ImageFetcher::shared().runningFetches(), 0u);
        }
    }
}

// Title and digest find links and numbers, but the card takes the taps on them: a tap on a
// number in the digest opens the article.
TEST_F(VXMessageCellKindsTest, AnArticleFindsItemsInItsTextsWhileTheCardTakesTheirTaps) {
    auto window = std::make_shared<ui::Window>();
    window->makeKeyAndVisible();
    auto cell = std::make_shared<VXRichContentMessageCell>(ui::Rect::make(0, 0, 320, 200));
    window->addSubview(cell);
    auto delegate = std::make_shared<LinkDelegate>();
    cell->setDelegate(delegate);
    cell->setDataModel(modelWith(VXRichContentMessage::messageWithTitle(
        "招聘见www.example.com", "电话138-0013-8000", std::nullopt, "http://jobs.example.com/a/1", std::nullopt)));
    ASSERT_EQ(cell->titleLabel()->attributedStrings().size(), 1u);
    EXPECT_EQ(cell->titleLabel()->attributedStrings()[0].URL, "http://www.example.com");
    ASSERT_EQ(cell->digestLabel()->attributedStrings().size(), 1u);
    EXPECT_EQ(cell->digestLabel()->attributedStrings()[0].phoneNumber, "138-0013-8000");

    ui::testing::Driver driver;
    driver.settle();
    // Counted in characters, index 4 is the third digit of the number, after the two characters of
    // the word before it. The point comes in the label's coordinates and is converted before the
    // tap.
    const auto overNumber = vx_testing::pointOver(*cell->digestLabel(), 4);
    ASSERT_TRUE(overNumber);
    const ui::Point at = cell->digestLabel()->convertPointToView(*overNumber, nullptr);
    ASSERT_TRUE(driver.tapAt(at));
    // One report only, carrying the article's link: neither the number nor the link found in the
    // title is reported.
    EXPECT_EQ(delegate->heard, (std::vector<std::string>{"link http://jobs.example.com/a/1 11"}));
}

TEST_F(VXMessageCellKindsTest, TheUnknownNoticeAndTheDividerAreCentredNotices) {
    for (double width : {320.0, 375.0}) {
        SCOPED_TRACE(width);
        auto unknown = std::make_shared<VXUnknownMessageCell>(ui::Rect::make(0, 0, width, 95));
        // Null content is what this cell has to cope with: it must still show a non-empty notice.
        auto m = modelWith(nullptr);
        m->isDisplayMessageTime = true;
        unknown->setDataModel(m);
        const ui::Rect notice = unknown->messageLabel()->frame();
        EXPECT_FALSE(unknown->messageLabel()->text().empty());
        EXPECT_FALSE(unknown->messageLabel()->dataDetectorEnabled());
        // With the time shown, the top 30 belong to the time stamp and the content view gets the
        // rest, 95 - 30 = 65.
        EXPECT_EQ(unknown->baseContentView()->frame(), ui::Rect::make(0, 30, width, 65));
        EXPECT_EQ(notice.y(), 10);
        // Equal space on both sides: twice the left edge plus the width gives the full width.
        EXPECT_DOUBLE_EQ(notice.x() * 2 + notice.width(), width);
        // Holds only if the notice's width is a whole number. The limit below caps it at 265 in a
        // 320-wide cell and at 320 in a 375-wide one.
        EXPECT_EQ(notice.width() - 5, std::ceil(notice.width() - 5));
        EXPECT_LE(notice.width(), width - 55);

        auto divider = std::make_shared<VXOldMessageNotificationMessageCell>(ui::Rect::make(0, 0, width, 40));
        VXMessage message(VXConversationType(1), "561207", VXMessageDirectionSend, -1,
                          std::make_shared<VXOldMessageNotificationMessage>());
        auto dm = VXMessageModel::modelWithMessage(message);
        dm->messageId = 12;
        divider->setDataModel(dm);
        const ui::Rect label = divider->tipMessageLabel()->frame();
        EXPECT_FALSE(divider->tipMessageLabel()->text().empty());
        EXPECT_EQ(label.y(), 10);
        EXPECT_DOUBLE_EQ(label.x() * 2 + label.width(), width);
        // One line of 12.5-point text, 6 taller than the text.
        EXPECT_LE(label.height(), 24);
        // The lines are 1 high, so starting half a point above the label's middle centres them on
        // it.
        const double y = label.midY() - 0.5;
        // Each line keeps 10 from the cell's edge and 7 from the label. For a label from 110 to
        // 210 in a width of 320, the left line runs from 10 to 103 and the right one from 217 to
        // 310, both 93 long.
        EXPECT_EQ(divider->leftView()->frame(), ui::Rect::make(10, y, label.minX() - 17, 1));
        EXPECT_EQ(divider->rightView()->frame(),
                  ui::Rect::make(label.maxX() + 7, y, width - 7 - label.maxX() - 10, 1));
        EXPECT_DOUBLE_EQ(divider->rightView()->frame().maxX(), width - 10);
    }
}

TEST_F(VXMessageCellKindsTest, TheLoadingHeaderCentresItsSpinnerAndTogglesItOnce) {
    VXConversationCollectionViewHeader header(ui::Rect::make(0, -40, 320, 40));
    // The spinner is centred in the header's own coordinates, so the header's y of -40 does not
    // matter: (320 - 20) / 2 = 150 and (40 - 20) / 2 = 10.
    EXPECT_EQ(header.indicatorView()->frame(), ui::Rect::make(150, 10, 20, 20));
    EXPECT_EQ(header.indicatorView()->style(), ui::ActivityIndicatorViewStyle::Gray);
    header.stopAnimating();
    EXPECT_FALSE(header.indicatorView()->isAnimating());
    header.startAnimating();
    // Starts are not counted: after two of them a single stop must be enough. A stop before the
    // first start is harmless as well.
    header.startAnimating();
    EXPECT_TRUE(header.indicatorView()->isAnimating());
    header.stopAnimating();
    EXPECT_FALSE(header.indicatorView()->isAnimating());
}

// A tip label is an attributed label: it finds links in a text set with detection on, draws
// them in their own colour, and draws all of its text inside its margins.
TEST_F(VXMessageCellKindsTest, ATipLabelDrawsItsDetectedTextInsideItsMargins) {
    auto tip = VXTipLabel::greyTipLabel();
    EXPECT_FALSE(tip->isUserInteractionEnabled());
    tip->setTextAlignment(ui::TextAlignment::Left);
    // In the order top, left, bottom, right. Left and right differ widely, and left-aligned text
    // begins right at the 60 margin, so swapped or ignored margins would put ink where none may
    // be.
    tip->setMarginInsets({12, 60, 12, 10});
    tip->setFrame(ui::Rect::make(0, 0, 300, 44));
    tip->setText("见 www.example.com");
    ASSERT_EQ(tip->attributedStrings().size(), 1u);
    EXPECT_EQ(tip->attributedStrings()[0].URL, "http://www.example.com");

    // At scale 1 one pixel is one point, so the limits below can be taken straight from the frame
    // and the margins.
    auto image = ui::renderToImage(*tip, 1);
    ASSERT_TRUE(image);
    int inkInMargins = 0, white = 0, blue = 0;
    for (int y = 0; y < image->pixelHeight(); ++y)
        for (int x = 0; x < image->pixelWidth(); ++x) {
            const ui::Color c = image->pixelColor(x, y);
            // The label's background is 187 of 255 in each channel; the tolerance of 0.02 allows
            // about 5 steps of 255 either way.
            const bool grey = std::abs(c.red - 187 / 255.0) < 0.02 && std::abs(c.green - 187 / 255.0) < 0.02 &&
                              std::abs(c.blue - 187 / 255.0) < 0.02;
            // The text area of the 300 x 44 label: x from 60 to 300 - 10 = 290, y from 12 to 44 -
            // 12 = 32.
            const bool inside = x >= 60 && x < 290 && y >= 12 && y < 32;
            // Pixels that are not fully opaque are skipped, because the rounded corners leave
            // blended and empty ones that are not grey but are no text either.
            if (!inside && !grey && c.alpha > 0.99) ++inkInMargins;
            white += c.red > 0.9 && c.green > 0.9 && c.blue > 0.9;
            blue += c.blue > 0.8 && c.red < 0.3 && c.green < 0.3;
        }
    EXPECT_EQ(inkInMargins, 0);
    EXPECT_GT(white, 0);  // "见"
    EXPECT_GT(blue, 0);   // the link

    // Time stamps are set with detection off.
    tip->setText("昨天 18:30", false);
    EXPECT_FALSE(tip->dataDetectorEnabled());
    EXPECT_EQ(tip->text(), "昨天 18:30");
}

TEST_F(VXMessageCellKindsTest, TipLabelsGrowByTheirMarginsAndContentViewsReportTheirNewFrame) {
    auto tip = VXTipLabel::greyTipLabel();
    EXPECT_EQ(tip->marginInsets(), (ui::EdgeInsets{5, 5, 5, 5}));
    EXPECT_EQ(tip->font().pointSize(), 12.5);
    EXPECT_EQ(tip->numberOfLines(), 0);
    EXPECT_EQ(tip->lineBreakMode(), ui::LineBreakMode::CharWrap);
    EXPECT_EQ(tip->textAlignment(), ui::TextAlignment::Center);
    EXPECT_EQ(tip->layer().cornerRadius, 5);
    EXPECT_TRUE(tip->clipsToBounds());
    EXPECT_EQ(tip->backgroundColor(), ui::Color::rgb255(187, 187, 187));
    tip->setText("昨天 18:30");
    const ui::Size grown = tip->intrinsicContentSize();
    tip->setMarginInsets({1, 2, 3, 4});
    const ui::Size other = tip->intrinsicContentSize();
    // The text is the same both times, so its size cancels out and only the margins remain: 5 + 5
    // against 2 + 4 across, 5 + 5 against 1 + 3 down.
    EXPECT_DOUBLE_EQ(grown.width - other.width, 10 - 6);
    EXPECT_DOUBLE_EQ(grown.height - other.height, 10 - 4);
    tip->setFrame(ui::Rect::make(0, 0, 100, 30));
    // The frame less the margins: x = 2, y = 1, width 100 - 2 - 4 = 94, height 30 - 1 - 3 = 26.
    EXPECT_EQ(tip->textDrawingRect(), ui::Rect::make(2, 1, 94, 26));

    auto content = std::make_shared<VXContentView>();
    std::vector<ui::Rect> seen;
    content->setFrame(ui::Rect::make(1, 1, 1, 1));  // nothing registered yet
    // The view is captured by reference because it keeps this callback; a captured shared_ptr
    // would make the view own itself and never be freed.
    content->registerFrameChangedEvent([&](const ui::Rect& frame) {
        EXPECT_EQ(content->frame(), frame);  // applied before the call
        seen.push_back(frame);
    });
    content->setFrame(ui::Rect::make(52, 10, 200, 40));
    // Only the later change is listed: registering does not replay the frame set before it.
    EXPECT_EQ(seen, (std::vector<ui::Rect>{ui::Rect::make(52, 10, 200, 40)}));
}

}  // namespace
