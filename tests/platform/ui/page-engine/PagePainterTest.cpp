// The renderer's painter of laid-out pages: every kind of item, however far it reaches, costs a
// screen what shows of it, counted (PageDrawWork); what shows is drawn; no size a layout may hold
// leaves cairo unable to draw the rest of the frame.
#include "platform/ui/page-engine/PagePainter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Text.h"
#include "platform/ui/Image.h"
#include "platform/ui/Render.h"
#include "platform/ui/View.h"
#include "platform/ui/page-engine/PagePlaces.h"
#include "tests/support/InkTesting.h"

namespace {

using ui::Color;
using ui::PageDisplayList;
using ui::PageItem;
using ui::PagePainter;
using ui::Point;
using ui::Rect;

constexpr double kScreenWidth = 375, kScreenHeight = 667;
// A page far taller than a screen: the items below reach down all of it.
constexpr double kTall = 4'000'000;

PageDisplayList pageOf(double height) {
    PageDisplayList page;
    page.width = kScreenWidth;
    page.height = height;
    return page;
}

void addBackground(PageDisplayList& page, const ui::PageBackground& bg, int32_t clip = -1) {
    page.items.push_back({PageItem::Kind::kBackground, uint32_t(page.backgrounds.size()), clip});
    page.backgrounds.push_back(bg);
}

void addBorder(PageDisplayList& page, const ui::PageBorder& border) {
    page.items.push_back({PageItem::Kind::kBorder, uint32_t(page.borders.size()), -1});
    page.borders.push_back(border);
}

void addMarker(PageDisplayList& page, const ui::PageListMarker& marker) {
    page.items.push_back({PageItem::Kind::kMarker, uint32_t(page.markers.size()), -1});
    page.markers.push_back(marker);
}

void addRun(PageDisplayList& page, const ui::PageTextRun& run) {
    page.items.push_back({PageItem::Kind::kText, uint32_t(page.runs.size()), -1});
    page.runs.push_back(run);
}

// A run of text in a box, on the box's bottom.
ui::PageTextRun runIn(std::string text, int size, const Rect& box) {
    ui::PageTextRun run;
    run.text = std::move(text);
    run.size = size;
    run.box = box;
    run.baseline = box.maxY();
    return run;
}

// A character of any plane in UTF-8.
std::string utf8Of(uint32_t c) {
    if (c < 0x10000) return base::text::fromUtf16(std::u16string(1, char16_t(c)));
    const uint32_t v = c - 0x10000;
    return base::text::fromUtf16(std::u16string{char16_t(0xD800 + (v >> 10)), char16_t(0xDC00 + (v & 0x3FF))});
}

// People and hands a skin tone may follow.
constexpr uint32_t kToneBases[] = {0x1F466, 0x1F467, 0x1F468, 0x1F469, 0x1F44A, 0x1F44B, 0x1F44C,
                                   0x1F44D, 0x1F44E, 0x1F44F, 0x1F450, 0x1F645, 0x1F646, 0x1F647,
                                   0x1F64B, 0x1F64C, 0x1F64D, 0x1F64E, 0x1F64F, 0x1F918};

// A person or hand (of kToneBases) in one of the five skin tones.
std::string toned(int i) {
    return utf8Of(kToneBases[i / 5]) + utf8Of(0x1F3FB + uint32_t(i % 5));
}

ui::PageRadii allRadii(double x, double y) {
    ui::PageRadii radii;
    for (int i = 0; i < 4; ++i) {
        radii.x[i] = x;
        radii.y[i] = y;
    }
    return radii;
}

ui::PageBorder borderOf(const Rect& box, double width, ui::PageBorder::Style style, ui::PageRadii radii = {}) {
    ui::PageBorder border;
    border.box = box;
    border.radii = radii;
    for (auto& side : border.sides) side = {width, style, {20, 20, 120, 255}};
    return border;
}

ui::PageBackground pictureBackground(const Rect& clip, ui::Size tile, ui::PageBackground::Repeat repeat) {
    ui::PageBackground bg;
    bg.clip = clip;
    bg.color = {0, 0, 0, 0};
    bg.picture = "http://e.com/p.png";
    bg.tile = tile;
    bg.origin = clip.origin;
    bg.repeat = repeat;
    return bg;
}

// A page as a scroll view shows it: a screen-sized window onto a view that draws the page.
class PaintedPage : public ui::View {
  public:
    PaintedPage(std::shared_ptr<const PageDisplayList> page, PagePainter::Pictures pictures)
        : ui::View(Rect::make(0, 0, kScreenWidth, page->height)), painter_(page), pictures_(std::move(pictures)) {}
    void draw(ui::Canvas& canvas, const Rect& rect) const override { painter_.draw(canvas, rect, pictures_); }
    [[nodiscard]] const PagePainter& painter() const { return painter_; }

  private:
    PagePainter painter_;
    PagePainter::Pictures pictures_;
};

class PageScreens {
  public:
    explicit PageScreens(const PageDisplayList& page, PagePainter::Pictures pictures = nullptr)
        : page_(std::make_shared<const PageDisplayList>(page)),
          view_(std::make_shared<PaintedPage>(page_, std::move(pictures))) {
        window_->setClipsToBounds(true);
        window_->addSubview(view_);
    }
    // The screen whose top is at top, at scale 2, on nothing.
    [[nodiscard]] std::shared_ptr<const ui::Image> at(double top) const {
        view_->setFrame(Rect::make(0, -top, kScreenWidth, page_->height));
        return ui::renderToImage(*window_, 2);
    }
    [[nodiscard]] const ui::PageDrawWork& work() const { return view_->painter().lastDraw(); }
    [[nodiscard]] const PaintedPage& view() const { return *view_; }
    [[nodiscard]] const PageDisplayList& page() const { return *page_; }
    [[nodiscard]] const std::shared_ptr<ui::View>& window() const { return window_; }

  private:
    std::shared_ptr<const PageDisplayList> page_;
    std::shared_ptr<PaintedPage> view_;
    std::shared_ptr<ui::View> window_ = std::make_shared<ui::View>(Rect::make(0, 0, kScreenWidth, kScreenHeight));
};

// Whether anything is drawn within rect (points of the screen).
bool inkIn(const ui::Image& screen, const Rect& rect) {
    return kqx::testing::inkWithin(screen, Rect::make(rect.x() * 2, rect.y() * 2, rect.width() * 2, rect.height() * 2))
        .has_value();
}

Color colourAt(const ui::Image& screen, Point at) {
    return screen.pixelColor(int(at.x * 2), int(at.y * 2));
}

std::shared_ptr<const ui::Image> bluePicture() {
    static const auto picture = ui::Image::withColor(Color::rgb(0, 0, 1), {40, 40});
    return picture;
}

// Each kind of item spanning far more than a screen: at the top, in the middle and at the
// bottom of the page, a draw costs what shows (within the reader's estimate of that screen and
// the budget) and what shows is drawn.
TEST(PagePainter, EveryKindOfItemCostsWhatShowsOfItWhereverTheScreenIs) {
    const Rect everywhere = Rect::make(0, 0, kScreenWidth, kTall);
    const Rect beyond = Rect::make(-1'000'000, -1'000'000, 2'000'000 + kScreenWidth, kTall + 2'000'000);
    using Style = ui::PageBorder::Style;
    using Repeat = ui::PageBackground::Repeat;
    struct Case {
        const char* name;
        std::function<void(PageDisplayList&)> build;
        // Where ink shows on every screen (screen coordinates), or nothing to look for.
        std::optional<Rect> ink;
    } cases[] = {
        {"a dotted border round the page",
         [&](PageDisplayList& p) { addBorder(p, borderOf(everywhere, 1, Style::kDotted)); },
         Rect::make(0, 0, 2, kScreenHeight)},
        {"a dashed border round the page, rounded by half of it",
         [&](PageDisplayList& p) {
             addBorder(p, borderOf(everywhere, 2, Style::kDashed, allRadii(kScreenWidth / 2, kTall / 2)));
         },
         std::nullopt},
        {"sides of every style round a box far wider than the page, rounded",
         [&](PageDisplayList& p) {
             auto border = borderOf(beyond, 3, Style::kDotted, allRadii(900'000, 1'500'000));
             border.sides[1].style = Style::kDashed;
             border.sides[2].style = Style::kSolid;
             border.sides[3].width = 7;
             addBorder(p, border);
         },
         std::nullopt},
        {"a solid rounded border of huge radii",
         [&](PageDisplayList& p) { addBorder(p, borderOf(everywhere, 5, Style::kSolid, allRadii(180, 1'999'000))); },
         Rect::make(0, 0, kScreenWidth, kScreenHeight)},
        {"a square solid border wider than the screen",
         [&](PageDisplayList& p) { addBorder(p, borderOf(everywhere, 5'000, Style::kSolid)); },
         Rect::make(0, 0, kScreenWidth, kScreenHeight)},
        {"a dotted border as wide as the border may be",
         [&](PageDisplayList& p) {
             addBorder(p, borderOf(beyond, ui::PageAnswerLimits::kMaxBorderWidth, Style::kDotted));
         },
         std::nullopt},
        {"a translucent background rounded by half the page",
         [&](PageDisplayList& p) {
             ui::PageBackground bg;
             bg.clip = everywhere;
             bg.radii = allRadii(kScreenWidth / 2, kTall / 2);
             bg.color = {200, 30, 30, 128};
             addBackground(p, bg);
         },
         Rect::make(150, 0, 75, kScreenHeight)},
        {"a picture tiled a point at a time down the page",
         [&](PageDisplayList& p) { addBackground(p, pictureBackground(everywhere, {1, 1}, Repeat::kRepeat)); },
         Rect::make(0, 0, kScreenWidth, kScreenHeight)},
        {"a picture repeated down the page",
         [&](PageDisplayList& p) { addBackground(p, pictureBackground(everywhere, {30, 7}, Repeat::kRepeatY)); },
         Rect::make(0, 0, 30, kScreenHeight)},
        {"a picture repeated across a box far wider than the page",
         [&](PageDisplayList& p) {
             addBackground(p, pictureBackground(beyond, {0.5, kTall + 2'000'000}, Repeat::kRepeatX));
         },
         Rect::make(0, 0, kScreenWidth, kScreenHeight)},
        {"one tile larger than the page",
         [&](PageDisplayList& p) { addBackground(p, pictureBackground(beyond, beyond.size, Repeat::kNoRepeat)); },
         Rect::make(0, 0, kScreenWidth, kScreenHeight)},
        {"a disc, a circle, a square and a picture as markers of the page's size",
         [&](PageDisplayList& p) {
             addMarker(p, {everywhere, ui::PageListMarker::Kind::kDisc, {0, 90, 0, 255}, ""});
             addMarker(p, {beyond, ui::PageListMarker::Kind::kCircle, {0, 0, 0, 255}, ""});
             addMarker(p, {beyond, ui::PageListMarker::Kind::kSquare, {0, 0, 0, 90}, ""});
             addMarker(p, {beyond, ui::PageListMarker::Kind::kDisc, {0, 0, 0, 255}, "http://e.com/p.png"});
         },
         Rect::make(0, 0, kScreenWidth, kScreenHeight)},
        {"a run decorated along a box as wide as coordinates go",
         [&](PageDisplayList& p) {
             ui::PageTextRun run;
             run.text = "下划线";
             run.decoration =
                 ui::PageTextRun::kUnderline | ui::PageTextRun::kLineThrough | ui::PageTextRun::kOverline;
             run.box = Rect::make(-ui::PageAnswerLimits::kMaxCoordinate / 2, 0, ui::PageAnswerLimits::kMaxCoordinate,
                                  kTall);
             run.baseline = 40;
             run.ascent = 14;
             addRun(p, run);
         },
         std::nullopt},
        {"backgrounds in clips that reach past the page",
         [&](PageDisplayList& p) {
             p.clips = {beyond, Rect::make(10, -5, 20, kTall + 10)};
             for (int i = 0; i < 50; ++i) {
                 ui::PageBackground bg;
                 bg.clip = beyond;
                 bg.color = {0, 0, 0, 255};
                 addBackground(p, bg, i % 2);
             }
         },
         Rect::make(0, 0, kScreenWidth, kScreenHeight)},
    };
    const double tops[] = {0, kTall / 2 - 333.3, kTall - kScreenHeight};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PageDisplayList page = pageOf(kTall);
        c.build(page);
        page.pictures = {{"http://e.com/p.png", true}};
        PageScreens screens(page, [](const std::string&) { return bluePicture(); });
        for (const double top : tops) {
            SCOPED_TRACE(top);
            const auto screen = screens.at(top);
            const ui::PageDrawWork& work = screens.work();
            EXPECT_GE(work.items, 1);
            // What is stroked is what a screen can show of the outline.
            EXPECT_LE(work.lineLength + work.curveLength, 4 * 2 * (kScreenWidth + kScreenHeight + 2 * 10'002));
            if (c.ink) EXPECT_TRUE(inkIn(*screen, *c.ink));
        }
    }
}

// Tiles of a tall box far down it are drawn, however many tiles lie above.
TEST(PagePainter, TheTilesOfATallBoxAreDrawnFarDownIt) {
    PageDisplayList page = pageOf(200'000);
    page.pictures = {{"http://e.com/p.png", true}};
    addBackground(page, pictureBackground(Rect::make(0, 0, kScreenWidth, 200'000), {4, 4},
                                          ui::PageBackground::Repeat::kRepeat));
    PageScreens screens(page, [](const std::string&) { return bluePicture(); });
    for (const double top : {0.0, 100'000.0, 200'000 - kScreenHeight}) {
        SCOPED_TRACE(top);
        const auto screen = screens.at(top);
        for (const Point at : {Point{10, 10}, Point{200, 333}, Point{370, 660}}) {
            const Color c = colourAt(*screen, at);
            EXPECT_GT(c.alpha, 0.9);
            EXPECT_GT(c.blue, 0.9);
        }
    }
}

// Large pictures shown small are drawn from reduced copies, made a bounded amount a draw: those
// left over show at the next draws, in their colours.
TEST(PagePainter, PicturesShownSmallAreReducedABoundedAmountADraw) {
    constexpr int kPictures = 8, kPixels = 1000;
    std::vector<std::shared_ptr<const ui::Image>> pictures;
    PageDisplayList page = pageOf(kScreenHeight);
    for (int i = 0; i < kPictures; ++i) {
        pictures.push_back(ui::Image::withColor(Color::rgb(i % 2, 0.5, (i / 2) % 2 ? 1 : 0), {kPixels, kPixels}));
        const std::string address = "http://e.com/" + std::to_string(i) + ".png";
        page.pictures.push_back({address, true});
        addMarker(page, {Rect::make(10 + i * 45.0, 100, 40, 40), ui::PageListMarker::Kind::kNone, {}, address});
    }
    PageScreens screens(page, [&](const std::string& address) {
        return pictures[size_t(std::stoi(address.substr(address.rfind('/') + 1)))];
    });
    std::shared_ptr<const ui::Image> screen;
    int draws = 0;
    for (double shown = 0; shown < kPictures && draws < kPictures; ++draws) {
        screen = screens.at(0);
        EXPECT_LE(screens.work().pictureLevels, ui::pagedraw::kMostPictureLevelPixels);
        EXPECT_GT(screens.work().pictures, shown) << "each draw shows more";
        shown = screens.work().pictures;
        EXPECT_EQ(screens.work().picturesLeft, kPictures - shown) << "the rest are left for a later draw";
    }
    EXPECT_EQ(draws, int(double(kPictures) * kPixels * kPixels / ui::pagedraw::kMostPictureLevelPixels));
    for (int i = 0; i < kPictures; ++i) {
        SCOPED_TRACE(i);
        const Color c = colourAt(*screen, {30 + i * 45.0, 120});
        EXPECT_NEAR(c.red, i % 2, 0.02);
        EXPECT_NEAR(c.green, 0.5, 0.02);
        EXPECT_NEAR(c.blue, (i / 2) % 2 ? 1 : 0, 0.02);
    }
}

// A picture larger than a draw may read, shown small, is reduced in the first draw from an even
// sample of it, within the draw's bound; one whose reduced copy would itself hold more than that
// is drawn from the picture. Neither is left for a later draw.
TEST(PagePainter, APictureLargerThanADrawReadsIsDrawnAtItsFirstDraw) {
    const struct {
        const char* name;
        int width, height;
        double shownWidth;  // points, at scale 2
        bool reduced;
    } cases[] = {{"a twenty-fifth of its size", 2000, 1500, 40, true},
                 {"a third of its size, a sample's copy too large", 3000, 3000, 500, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(double(c.width) * c.height, ui::pagedraw::kMostPictureLevelPixels);
        const auto picture = ui::Image::withColor(Color::rgb(1, 0.5, 0), {double(c.width), double(c.height)});
        PageDisplayList page = pageOf(kScreenHeight);
        page.pictures.push_back({"http://e.com/large.png", true});
        addMarker(page, {Rect::make(10, 10, c.shownWidth, c.shownWidth * c.height / c.width),
                         ui::PageListMarker::Kind::kNone, {}, "http://e.com/large.png"});
        PageScreens screens(page, [&](const std::string&) { return picture; });
        const auto screen = screens.at(0);
        EXPECT_EQ(screens.work().pictures, 1);
        EXPECT_EQ(screens.work().picturesLeft, 0);
        EXPECT_LE(screens.work().pictureLevels, ui::pagedraw::kMostPictureLevelPixels);
        EXPECT_EQ(screens.work().pictureLevels > 0, c.reduced);
        const Color shown = colourAt(*screen, {20, 20});
        EXPECT_NEAR(shown.red, 1, 0.02);
        EXPECT_NEAR(shown.green, 0.5, 0.02);
        EXPECT_NEAR(shown.blue, 0, 0.02);
    }
}

// Sizes cairo cannot take (a tile, a radius, a marker or a border of 1e-310 points) draw nothing
// or a square corner, and everything drawn after them in the frame still shows.
TEST(PagePainter, ADegenerateSizeLeavesTheRestOfTheFrameDrawn) {
    constexpr double kTiny = 1e-310;
    using Style = ui::PageBorder::Style;
    const Rect box = Rect::make(10, 10, 200, 200);
    struct Case {
        const char* name;
        std::function<void(PageDisplayList&)> build;
    } cases[] = {
        {"a tile of 1e-310",
         [&](PageDisplayList& p) {
             addBackground(p, pictureBackground(box, {kTiny, kTiny}, ui::PageBackground::Repeat::kRepeat));
         }},
        {"a tile 1e-310 wide",
         [&](PageDisplayList& p) {
             addBackground(p, pictureBackground(box, {kTiny, 20}, ui::PageBackground::Repeat::kNoRepeat));
         }},
        // Over 1,030 pixels wide at scale 2, a sliver of a tile is past pixman's limit on that
        // axis alone, whatever the other.
        {"a tile 1/64 point wide of a picture 1,100 pixels wide",
         [&](PageDisplayList& p) {
             auto bg = pictureBackground(box, {1.0 / 64, 20}, ui::PageBackground::Repeat::kNoRepeat);
             bg.picture = "http://e.com/wide.png";
             addBackground(p, bg);
             bg.repeat = ui::PageBackground::Repeat::kRepeatY;
             addBackground(p, bg);
         }},
        {"a corner of 1e-310",
         [&](PageDisplayList& p) {
             ui::PageBackground bg;
             bg.clip = box;
             bg.radii.x[0] = kTiny;
             bg.radii.y[0] = 30;
             bg.color = {0, 0, 0, 255};
             addBackground(p, bg);
             addBorder(p, borderOf(box, 2, Style::kDotted, bg.radii));
         }},
        {"a border 1e-310 wide",
         [&](PageDisplayList& p) { addBorder(p, borderOf(box, kTiny, Style::kDashed)); }},
        {"markers 1e-310 wide",
         [&](PageDisplayList& p) {
             for (const auto kind : {ui::PageListMarker::Kind::kDisc, ui::PageListMarker::Kind::kCircle,
                                     ui::PageListMarker::Kind::kSquare})
                 addMarker(p, {Rect::make(10, 10, kTiny, 10), kind, {0, 0, 0, 255}, ""});
             addMarker(p, {Rect::make(10, 10, 10, kTiny), ui::PageListMarker::Kind::kDisc, {0, 0, 0, 255},
                           "http://e.com/p.png"});
         }},
        {"a run 1e-310 tall in a clip 1e-310 wide",
         [&](PageDisplayList& p) {
             p.clips = {Rect::make(10, 10, kTiny, 100)};
             ui::PageTextRun run;
             run.text = "字";
             run.box = Rect::make(10, 10, 30, kTiny);
             run.baseline = 30;
             addRun(p, run);
             p.items.back().clip = 0;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PageDisplayList page = pageOf(kScreenHeight);
        page.pictures = {{"http://e.com/p.png", true}};
        c.build(page);
        // Then a green square the page draws after, and a red view drawn after the page (at the
        // frame's top).
        ui::PageBackground after;
        after.clip = Rect::make(300, 300, 40, 40);
        after.color = {0, 200, 0, 255};
        addBackground(page, after);
        static const auto wide = ui::Image::withColor(Color::rgb(0, 0, 1), {1100, 20});
        PageScreens screens(page, [](const std::string& address) {
            return address == "http://e.com/wide.png" ? wide : bluePicture();
        });
        auto red = std::make_shared<ui::View>(Rect::make(0, 0, kScreenWidth, 5));
        red->setBackgroundColor(Color::rgb(1, 0, 0));
        const auto frame = ui::renderToImage(std::vector<const ui::View*>{screens.window().get(), red.get()}, 2);
        ASSERT_TRUE(frame);
        const Color square = colourAt(*frame, {320, 320});
        EXPECT_GT(square.green, 0.7);
        EXPECT_LT(square.red, 0.1);
        const Color below = colourAt(*frame, {100, 2});
        EXPECT_GT(below.red, 0.9);
        EXPECT_LT(below.green, 0.1);
    }
}

// Items far taller than a screen are found by position like the others: a screen looks at the
// few of them that meet it, not at all of them.
TEST(PagePainter, AScreenLooksOnlyAtTheTallItemsNearIt) {
    PageDisplayList page = pageOf(16'000'000);
    for (int i = 0; i < 100'000; ++i) {
        ui::PageBackground bg;
        bg.clip = Rect::make(0, 8'000'000 + i * 70.0, 10, 100'000 + i);
        bg.color = {0, 0, 0, 255};
        addBackground(page, bg);
    }
    ui::PageBackground top;
    top.clip = Rect::make(0, 0, 100, 100);
    top.color = {0, 0, 255, 255};
    addBackground(page, top);
    PageScreens screens(page);
    static_cast<void>(screens.at(0));
    EXPECT_EQ(screens.work().items, 1);
    EXPECT_LE(screens.work().examined, 2);
    // Down among them: those that meet the screen, and a few that end near it.
    static_cast<void>(screens.at(8'000'000 + 50'000 * 70.0));
    EXPECT_GT(screens.work().items, 1'000);
    EXPECT_LT(screens.work().examined, 20'000);
}

// Screen after screen of runs, many more than the painter keeps layouts of in all: each screen
// keeps its own from one draw to the next, whatever came before (the layouts of the screens
// drawn earlier make room).
TEST(PagePainter, AScreensLayoutsAreKeptAcrossItsDraws) {
    constexpr int kScreens = 5, kRunsOnAScreen = 2'000;
    PageDisplayList page = pageOf(kScreens * kScreenHeight);
    for (int i = 0; i < kScreens * kRunsOnAScreen; ++i) {
        const int screen = i / kRunsOnAScreen, at = i % kRunsOnAScreen;
        addRun(page, runIn("a", 1, Rect::make((at % 50) * 7, screen * kScreenHeight + (at / 50) * 13.0, 1, 2)));
    }
    ASSERT_GT(kScreens * kRunsOnAScreen, int(PagePainter::kMaxKeptLayouts));
    PageScreens screens(page);
    for (int screen = 0; screen < kScreens; ++screen) {
        SCOPED_TRACE(screen);
        static_cast<void>(screens.at(screen * kScreenHeight));
        EXPECT_EQ(screens.work().runs, kRunsOnAScreen);
        EXPECT_EQ(screens.work().runsLaidOut, kRunsOnAScreen);
        static_cast<void>(screens.at(screen * kScreenHeight));
        EXPECT_EQ(screens.work().runs, kRunsOnAScreen);
        EXPECT_EQ(screens.work().runsLaidOut, 0);
    }
}

// The layouts kept hold at most kMaxKeptLayoutBytes of text, however far down a page of long runs
// is scrolled: a screen's stay from one draw to the next, and earlier screens' make room.
TEST(PagePainter, TheLayoutsKeptHoldABoundedAmountOfText) {
    constexpr int kScreens = 30, kRunsOnAScreen = 12, kRunBytes = 1000;
    PageDisplayList page = pageOf(kScreens * kScreenHeight);
    for (int i = 0; i < kScreens * kRunsOnAScreen; ++i) {
        const int screen = i / kRunsOnAScreen, at = i % kRunsOnAScreen;
        addRun(page, runIn(std::string(kRunBytes, char('a' + at)), 1,
                           Rect::make(0, screen * kScreenHeight + at * 40.0, 300, 2)));
    }
    ASSERT_GT(size_t(kScreens) * kRunsOnAScreen * kRunBytes, PagePainter::kMaxKeptLayoutBytes);
    ASSERT_LT(size_t(kScreens) * kRunsOnAScreen, PagePainter::kMaxKeptLayouts)
        << "the bytes bind, not the count";
    PageScreens screens(page);
    for (int screen = 0; screen < kScreens; ++screen) {
        SCOPED_TRACE(screen);
        static_cast<void>(screens.at(screen * kScreenHeight));
        EXPECT_EQ(screens.work().runsLaidOut, kRunsOnAScreen);
        EXPECT_LE(screens.view().painter().keptLayoutBytes(), PagePainter::kMaxKeptLayoutBytes);
        static_cast<void>(screens.at(screen * kScreenHeight));
        EXPECT_EQ(screens.work().runsLaidOut, 0) << "the screen's layouts are kept";
    }
    static_cast<void>(screens.at(0));
    EXPECT_EQ(screens.work().runsLaidOut, kRunsOnAScreen) << "the first screen's made room";
}

// Emoji sequences (a person and a skin tone, a flag, a keycap, people joined by zero-width
// joiners) are drawn, each where its run is.
TEST(PagePainter, EmojiSequencesAreDrawn) {
    PageDisplayList page = pageOf(kScreenHeight);
    for (int i = 0; i < 40; ++i)
        addRun(page, runIn(toned(i % 20), 12, Rect::make((i % 10) * 30.0, (i / 10) * 20.0, 30, 20)));
    addRun(page, runIn(utf8Of(0x1F1EB) + utf8Of(0x1F1F7), 12, Rect::make(0, 200, 30, 20)));
    addRun(page, runIn("1" + utf8Of(0xFE0F) + utf8Of(0x20E3), 12, Rect::make(40, 200, 30, 20)));
    addRun(page, runIn(utf8Of(0x1F468) + utf8Of(0x200D) + utf8Of(0x1F469) + utf8Of(0x200D) + utf8Of(0x1F467),
                       12, Rect::make(80, 200, 30, 20)));
    PageScreens screens(page);
    const auto screen = screens.at(0);
    EXPECT_EQ(screens.work().runs, 43);
    for (const Rect& box :
         {Rect::make(0, 0, 30, 20), Rect::make(0, 200, 30, 20), Rect::make(80, 200, 30, 20)})
        EXPECT_TRUE(inkIn(*screen, box));
}

}  // namespace
