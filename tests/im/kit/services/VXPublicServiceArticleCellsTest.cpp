// A public service's article cards on their own in a window: the single article's card with
// its date, picture, digest and read-all line; the card of several articles with its header
// row and its further rows; pictures from a loopback file server; taps reported to a delegate.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "im/client/VXPublicServiceMultiRichContentMessage.h"
#include "im/client/VXPublicServiceRichContentMessage.h"
#include "im/kit/conversation/VXMessageModel.h"
#include "im/kit/core/VXKitUtility.h"
#include "im/kit/services/VXPublicServiceImgTxtMsgCell.h"
#include "im/kit/services/VXPublicServiceMultiImgTxtCell.h"
#include "im/kit/services/VXPublicServiceMultiImgTxtCellContentCell.h"
#include "im/kit/services/VXPublicServiceMultiImgTxtCellHeaderCell.h"
#include "platform/base/Date.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"
#include "sandbox/FileStorageServer.h"
#include "tests/im/kit/conversation/ConversationScreenFixture.h"
#include "tests/support/TestEnvironment.h"

namespace {

// The article addresses a card reported, with whether a model came along.
class ArticleTaps : public VXPublicServiceMessageCellDelegate {
  public:
    void didTapUrlInPublicServiceMessageCell(const std::string& url,
                                             const std::shared_ptr<VXMessageModel>& model) override {
        taps.push_back(url + (model ? " with model" : ""));
    }
    std::vector<std::string> taps;
};

// GoogleTest builds a new fixture for each test, so server, window and recorded taps start fresh;
// the image loader is shared by the process and has to be quieted in TearDown.
class PublicServiceArticleCellsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running, though TearDown still does.
        ASSERT_GT(files_.start(), 0);
        // At 64 by 48 the picture matches none of the frames checked below, so those sizes must
        // come from the cards' layout and not from the picture.
        const auto picture = ui::Image::withColor(ui::Color::rgb255(200, 160, 40), {64, 48})->pngData();
        ASSERT_TRUE(picture.has_value());
        files_.putFile("article.png", *picture);
        window_->makeKeyAndVisible();
    }
    void TearDown() override {
        // Loads are cancelled before the server stops, so that none is left waiting on it or
        // carried into the next test through the shared loader.
        ui::ImageLoader::shared().cancelAll();
        files_.stop();
    }

    // The digest is the same for all articles, and the tests compare against that text. Picture
    // and address are optional, since cards must also cope without them.
    static VXRichContentItem article(const std::string& title, std::optional<std::string> picture,
                                     std::optional<std::string> url) {
        return VXRichContentItem::messageWithTitle(title, std::string("本周金价走势与招聘动态"),
                                                   std::move(picture), std::move(url), std::nullopt);
    }
    // Wraps the content in a received message of a public-service conversation; sentTime is in
    // milliseconds, while the cards' dates are checked in whole seconds.
    static std::shared_ptr<VXMessageModel> modelOf(std::shared_ptr<VXMessageContent> content,
                                                   int64_t sentTime) {
        return VXMessageModel::modelWithMessage(*conversationtest::record(
            VXMessageDirectionReceive, std::move(content), sentTime, 1, VXConversationTypePublicService));
    }
    // A card of the screen's width, in the window, bound and told of taps.
    template <class Cell>
    std::shared_ptr<Cell> shown(const std::shared_ptr<VXMessageModel>& model, double height) {
        auto cell = std::make_shared<Cell>(ui::Rect::make(0, 0, kWidth, height));
        window_->addSubview(cell);
        cell->setDataModel(model);
        // The fixture holds the delegate too, so it outlives the card's use of it whether or not
        // the cell keeps it alive.
        cell->setPublicServiceDelegate(taps_);
        // Laid out at once, so that callers can read frames as soon as they have the card.
        cell->layoutIfNeeded();
        return cell;
    }
    // The picture arrives from the loopback server some time after binding, so this waits for it;
    // the result is false if it never appears.
    static bool pictureShows(const ui::ImageView& view) {
        return kqx::testing::waitFor([&] { return view.image() != nullptr; });
    }

    static constexpr double kWidth = 375;
    sandbox::FileStorageServer files_{{}};
    std::shared_ptr<ui::Window> window_ = std::make_shared<ui::Window>();
    std::shared_ptr<ArticleTaps> taps_ = std::make_shared<ArticleTaps>();
    ui::testing::Driver driver_;
};

TEST_F(PublicServiceArticleCellsTest, ASingleArticleCardStacksItsPartsAndDropsTheMillisecondsOfItsDate) {
    auto content = std::make_shared<VXPublicServiceRichContentMessage>();
    content->richConent =
        article("珠宝设计大赛报名开始", files_.url("article.png"), "https://news.example.com/1");
    // 19.999 s past a minute: a rounded date would show the next minute.
    const int64_t sentTime = 1'450'000'019'999;
    auto model = modelOf(content, sentTime);
    // The height is asked of the class before a card exists, from the model and width alone; the
    // check against the container's bottom edge further down ties it to the real layout.
    const double height = VXPublicServiceImgTxtMsgCell::getCellHeight(*model, kWidth);
    auto card = shown<VXPublicServiceImgTxtMsgCell>(model, height);

    EXPECT_EQ(card->dateLabel()->text(),
              base::dates::format(base::Date{1'450'000'019}, VXKitLocalizedString("DateFormat")));
    // Second 1,450,000,020 begins a new minute. This check proves that the date format tells the
    // two seconds apart; without it, a coarser format would let a rounded date pass the check
    // above.
    EXPECT_NE(card->dateLabel()->text(),
              base::dates::format(base::Date{1'450'000'020}, VXKitLocalizedString("DateFormat")));
    EXPECT_EQ(card->contentLabel()->text(), "本周金价走势与招聘动态");
    EXPECT_EQ(card->readallLabel()->text(), VXKitLocalizedString("ReadAll"));
    // Each part below the one before it, with the gaps of the card, and 10 below the card.
    const ui::Rect title = card->titleLabel()->frame(), date = card->dateLabel()->frame(),
                   picture = card->imageView()->frame(), digest = card->contentLabel()->frame(),
                   line = card->line()->frame(), readAll = card->readallLabel()->frame(),
                   arrow = card->arrow()->frame(), box = card->container()->frame();
    // The parts' frames are relative to the container, which itself stands at (24, 10) in the
    // card.
    EXPECT_EQ(title.origin, (ui::Point{10, 5}));
    EXPECT_DOUBLE_EQ(date.y(), title.maxY() + 13);
    // The container is 375 - 48 = 327 wide; 10 off each side leaves 307 for the picture, whose
    // height is fixed at 200.
    EXPECT_EQ(picture, ui::Rect::make(10, date.maxY() + 8, kWidth - 68, 200));
    EXPECT_DOUBLE_EQ(digest.y(), picture.maxY() + 8);
    // The separator lies halfway into the gap of 8 between digest and read-all line, 12 in from
    // each side of the container: 327 - 24 = 303 wide.
    EXPECT_EQ(line, ui::Rect::make(12, digest.maxY() + 4, kWidth - 72, 1));
    EXPECT_DOUBLE_EQ(readAll.y(), digest.maxY() + 8);
    // The arrow starts at 309 and is 8 wide, so it ends at 317, 10 short of the container's right
    // edge, and is centred on the read-all text.
    EXPECT_EQ(arrow, ui::Rect::make(kWidth - 66, readAll.midY() - 4, 8, 8));
    EXPECT_NE(card->arrow()->image(), nullptr);
    EXPECT_EQ(box, ui::Rect::make(24, 10, kWidth - 48, readAll.maxY() + 8));
    EXPECT_DOUBLE_EQ(box.maxY() + 10, height);
    // The picture has to be there before the card is bound again; otherwise finding none later
    // would only show that it had not loaded yet.
    EXPECT_TRUE(pictureShows(*card->imageView()));

    // A tap reports the address with the model; re-bound to an article without one (and without
    // a picture), the card shows no picture and reports nothing.
    ASSERT_TRUE(driver_.tap(card->container()));
    EXPECT_EQ(taps_->taps, std::vector<std::string>{"https://news.example.com/1 with model"});
    auto plain = std::make_shared<VXPublicServiceRichContentMessage>();
    plain->richConent = article("无链接文章", std::nullopt, std::nullopt);
    card->setDataModel(modelOf(plain, sentTime));
    // Checked straight after binding, without a wait: the former article's picture must go at
    // once.
    EXPECT_EQ(card->imageView()->image(), nullptr);
    ASSERT_TRUE(driver_.tap(card->container()));
    // The count stays at the one report from the first tap; the second tap lands on the container
    // but adds nothing.
    EXPECT_EQ(taps_->taps.size(), 1u);
}

TEST_F(PublicServiceArticleCellsTest, ASeveralArticleCardShowsAHeaderRowAndFurtherRowsSeparatedButTheLast) {
    struct Case {
        size_t articles;
        double tableHeight;
    };
    // The first row takes 170 and each further one 65, except that the total is written as the
    // cell height less 5: for four articles 175 + 195 = 370, so the table is 365.
    for (const auto& c : {Case{1, 170}, Case{4, 175 + 3 * 65 - 5}}) {
        SCOPED_TRACE(c.articles);
        auto content = std::make_shared<VXPublicServiceMultiRichContentMessage>();
        for (size_t i = 0; i < c.articles; ++i) {
            // The third has no address.
            content->richConents.push_back(article(
                "行业资讯第" + std::to_string(i + 1) + "篇", files_.url("article.png"),
                i == 2 ? std::nullopt
                       : std::optional<std::string>("https://news.example.com/" + std::to_string(i + 1))));
        }
        const double height = VXPublicServiceMultiImgTxtCell::getCellHeight(*content, kWidth);
        // The card is made 20 taller than its computed height, yet the table is still expected to
        // be 5 less than that height: 170 for one article, not 190.
        auto card = shown<VXPublicServiceMultiImgTxtCell>(modelOf(content, 1'700'000'000'000), height + 20);
        auto table = card->tableView();
        ASSERT_NE(table, nullptr);
        table->layoutIfNeeded();
        EXPECT_EQ(table->frame(), ui::Rect::make(24, 5, kWidth - 48, c.tableHeight));
        EXPECT_EQ(table->numberOfRowsInSection(0), static_cast<int>(c.articles));

        // The cast gives null if row 0 is of another cell class, so the assertion below checks the
        // kind of row as well as its presence.
        auto header = std::dynamic_pointer_cast<VXPublicServiceMultiImgTxtCellHeaderCell>(
            table->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->headerLabel()->text(), "行业资讯第1篇");
        // One line of title: the caption's least height, on the picture's bottom edge.
        EXPECT_EQ(header->headerImageView()->frame(), ui::Rect::make(10, 10, kWidth - 48 - 20, 150));
        // The picture ends at 10 + 150 = 160, so a caption 30 high starts at 130.
        EXPECT_EQ(header->headerLabel()->frame(), ui::Rect::make(10, 130, kWidth - 48 - 20, 30));
        EXPECT_TRUE(pictureShows(*header->headerImageView()));
        // With a single article this loop has nothing to visit; the header is the only row.
        for (int row = 1; row < static_cast<int>(c.articles); ++row) {
            SCOPED_TRACE(row);
            auto further = std::dynamic_pointer_cast<VXPublicServiceMultiImgTxtCellContentCell>(
                table->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)));
            ASSERT_NE(further, nullptr);
            // The thumbnail stands at the right: it starts at 267 and is 50 wide, ending 10 short
            // of the table's width of 327.
            EXPECT_EQ(further->headerImageView()->frame(), ui::Rect::make(kWidth - 48 - 60, 5, 50, 50));
            EXPECT_EQ(further->headerLabel()->frame().height(), 50);
            // Of four articles, rows 1 and 2 show their line and row 3, the last, hides it.
            EXPECT_EQ(further->line()->isHidden(), row + 1 == static_cast<int>(c.articles));
            if (!further->line()->isHidden()) EXPECT_DOUBLE_EQ(further->line()->frame().y(), 60);
        }

        // Each row reports its own article's address, without a model; the one without reports
        // nothing.
        taps_->taps.clear();
        for (int row = 0; row < static_cast<int>(c.articles); ++row) {
            ASSERT_TRUE(driver_.tap(table->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0))));
        }
        std::vector<std::string> expected;
        // For four articles this gives the addresses 1, 2 and 4 in the order tapped; index 2 is
        // the article without one.
        for (size_t i = 0; i < c.articles; ++i) {
            if (i != 2) expected.push_back("https://news.example.com/" + std::to_string(i + 1));
        }
        EXPECT_EQ(taps_->taps, expected);
        // Each case puts its card at the same place in the same window, so the old one is taken
        // out before the next is shown.
        card->removeFromSuperview();
    }
}

TEST_F(PublicServiceArticleCellsTest, HeightsAddUpTheMeasuredPartsAndCaptionsStayWithin30And150) {
    // One article whose title, date, digest and read-all text are each one line.
    auto content = std::make_shared<VXPublicServiceRichContentMessage>();
    content->richConent = article("金价早报", files_.url("article.png"), "https://news.example.com/1");
    auto model = modelOf(content, 1'450'000'000'999);
    // Measures with the cells' own function, so the expected heights follow the fonts in use
    // instead of fixed numbers. The 2000 only leaves ample room for height.
    auto lineOf = [](const std::string& text, double fontSize, double width) {
        return VXMessageBaseCell::measureText(text, ui::Font::systemFont(fontSize), {width, 2000}).height;
    };
    const std::string date =
        base::dates::format(base::Date{1'450'000'000}, VXKitLocalizedString("DateFormat"));
    // Each text has its own width, and the title a larger font; measuring at another width could
    // wrap a text differently and change the sum.
    const double title = lineOf("金价早报", 18, kWidth - 78), dateHeight = lineOf(date, 14, kWidth - 68),
                 digest = lineOf("本周金价走势与招聘动态", 14, kWidth - 68),
                 readAll = lineOf(VXKitLocalizedString("ReadAll"), 14, kWidth - 82);
    // The fixed parts come to 290: the 18 is 5 above the title and 13 below it, digest and
    // read-all get 10 extra each, and the last 20 is the margin above and below the container.
    EXPECT_DOUBLE_EQ(VXPublicServiceImgTxtMsgCell::getCellHeight(*model, kWidth),
                     title + 18 + dateHeight + 8 + 200 + 8 + (digest + 10) + 8 + (readAll + 10) + 8 + 20);
    // The milliseconds are dropped: 1,450,000,000,999 ms shows second 1,450,000,000.
    auto card = shown<VXPublicServiceImgTxtMsgCell>(
        model, VXPublicServiceImgTxtMsgCell::getCellHeight(*model, kWidth));
    EXPECT_EQ(card->dateLabel()->text(), date);

    // Bound again and again, the card still reports a tap once.
    for (int i = 0; i < 5; ++i) card->setDataModel(model);
    ASSERT_TRUE(driver_.tap(card->container()));
    // The card has been bound six times by now; a tap handler added on each binding would report
    // six times.
    EXPECT_EQ(taps_->taps.size(), 1u);

    // Several articles: 175 for the first, 65 for each further one, nothing for none.
    for (const auto& [count, height] : std::vector<std::pair<size_t, double>>{{0, 0}, {1, 175}, {3, 305}}) {
        SCOPED_TRACE(count);
        VXPublicServiceMultiRichContentMessage several;
        several.richConents.assign(count, article("行业资讯", std::nullopt, std::nullopt));
        // Three articles give 175 + 2 * 65 = 305. None gives 0, not the first row's 175, and
        // missing pictures take nothing off.
        EXPECT_DOUBLE_EQ(VXPublicServiceMultiImgTxtCell::getCellHeight(several, kWidth), height);
    }

    // The caption over the first picture: at least 30, at most the picture's 150.
    const std::string longTitle(60, 'W');
    for (const auto& [title, caption] : std::vector<std::pair<std::string, double>>{
             {"", 30}, {"金价", 30}, {longTitle + longTitle + longTitle, 150}}) {
        SCOPED_TRACE(title);
        VXPublicServiceMultiImgTxtCellHeaderCell header(ui::Rect::make(0, 0, kWidth - 48, 170));
        header.setRichContent(article(title, std::nullopt, std::nullopt));
        // The caption grows upwards from a fixed bottom edge at 160: 30 high it starts at 130, and
        // 150 high at 10, the picture's top. An empty title still gets 30.
        EXPECT_EQ(header.headerLabel()->frame(),
                  ui::Rect::make(10, 170 - caption - 10, kWidth - 68, caption));
    }
}

}  // namespace
