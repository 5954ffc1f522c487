// The format between the app and its page renderer: what the reader accepts is exactly what
// the renderer may send, and anything else is refused whole.
#include "platform/ui/PageDisplayList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace {

using ui::PageAnswer;
using ui::PageAnswerLimits;
using ui::PageDisplayList;
using ui::Rect;

PageDisplayList everyKind() {
    PageDisplayList page;
    page.width = 375;
    page.height = 1200.5;
    page.pictures = {{"http://e.com/a.png", true}, {"http://e.com/b.png", false}};
    ui::PageTextRun run;
    run.text = "珠宝";
    run.family = ui::PageFontFamily::kMonospace;
    run.size = 22;
    run.weight = 700;
    run.italic = true;
    run.decoration = ui::PageTextRun::kUnderline | ui::PageTextRun::kOverline;
    run.color = {1, 2, 3, 4};
    run.box = Rect::make(-5, 10, 44, 30);
    run.baseline = 34;
    run.ascent = 20;
    page.runs = {run};
    ui::PageBackground background;
    background.clip = Rect::make(0, 0, 343, 190);
    background.radii.x[1] = 6;
    background.radii.y[1] = 7;
    background.color = {9, 8, 7, 255};
    background.picture = "http://e.com/a.png";
    background.tile = {343, 190};
    background.origin = {16, 40};
    background.repeat = ui::PageBackground::Repeat::kRepeatY;
    page.backgrounds = {background};
    ui::PageBorder border;
    border.box = Rect::make(1, 2, 3, 4);
    border.sides[2] = {2.5, ui::PageBorder::Style::kDashed, {5, 5, 5, 5}};
    page.borders = {border};
    page.markers = {{Rect::make(3, 4, 5, 5), ui::PageListMarker::Kind::kSquare, {0, 0, 0, 255}, ""}};
    page.clips = {Rect::make(0, 0, 100, 100)};
    page.items = {{ui::PageItem::Kind::kBackground, 0, -1},
                  {ui::PageItem::Kind::kText, 0, 0},
                  {ui::PageItem::Kind::kBorder, 0, -1},
                  {ui::PageItem::Kind::kMarker, 0, 0}};
    page.links = {{Rect::make(10, 10, 50, 20), "http://e.com/next.html"}};
    page.text = "珠宝\n招聘";
    return page;
}

std::string pageAnswer(const PageDisplayList& page) {
    return ui::encodePageAnswer(
        {PageAnswer::Kind::kPage, 7, {}, std::make_shared<const PageDisplayList>(page)});
}

TEST(PageDisplayList, AnAnswerOfEveryKindOfItemReadsBackAsItWasSent) {
    const auto read = ui::readPageAnswer(pageAnswer(everyKind()));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->kind, PageAnswer::Kind::kPage);
    EXPECT_EQ(read->load, 7u);
    ASSERT_TRUE(read->page);
    const PageDisplayList& page = *read->page;
    const PageDisplayList sent = everyKind();
    EXPECT_EQ(page.height, 1200.5);
    ASSERT_EQ(page.pictures.size(), 2u);
    EXPECT_TRUE(page.pictures[0].sized);
    EXPECT_FALSE(page.pictures[1].sized);
    ASSERT_EQ(page.runs.size(), 1u);
    EXPECT_EQ(page.runs[0].text, "珠宝");
    EXPECT_EQ(page.runs[0].family, ui::PageFontFamily::kMonospace);
    EXPECT_EQ(page.runs[0].weight, 700);
    EXPECT_TRUE(page.runs[0].italic);
    EXPECT_EQ(page.runs[0].decoration, sent.runs[0].decoration);
    EXPECT_EQ(page.runs[0].color, sent.runs[0].color);
    EXPECT_EQ(page.runs[0].box, sent.runs[0].box);
    EXPECT_EQ(page.backgrounds[0].picture, "http://e.com/a.png");
    EXPECT_EQ(page.backgrounds[0].radii.y[1], 7);
    EXPECT_EQ(page.backgrounds[0].repeat, ui::PageBackground::Repeat::kRepeatY);
    EXPECT_EQ(page.borders[0].sides[2].style, ui::PageBorder::Style::kDashed);
    EXPECT_EQ(page.markers[0].kind, ui::PageListMarker::Kind::kSquare);
    ASSERT_EQ(page.items.size(), 4u);
    EXPECT_EQ(page.items[1].clip, 0);
    EXPECT_EQ(page.links[0].address, "http://e.com/next.html");
    EXPECT_EQ(page.text, "珠宝\n招聘");

    const auto sheets = ui::readPageAnswer(ui::encodePageAnswer(
        {PageAnswer::Kind::kStyleSheets, 3, {"http://e.com/a.css", "http://e.com/b.css"}, {}}));
    ASSERT_TRUE(sheets);
    EXPECT_EQ(sheets->styleSheets.size(), 2u);
    const auto refused = ui::readPageAnswer(ui::encodePageAnswer({PageAnswer::Kind::kRefused, 3, {}, {}}));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->kind, PageAnswer::Kind::kRefused);
}

TEST(PageDisplayList, AnythingBeyondItsBoundsIsRefusedWhole) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::function<void(PageDisplayList&)> change;
    } cases[] = {
        {"a font size above the largest",
         [](PageDisplayList& p) { p.runs[0].size = PageAnswerLimits::kMaxFontSize + 1; }},
        {"a font size of nothing", [](PageDisplayList& p) { p.runs[0].size = 0; }},
        {"a weight beyond the scale", [](PageDisplayList& p) { p.runs[0].weight = 5000; }},
        {"a family outside the set", [](PageDisplayList& p) { p.runs[0].family = ui::PageFontFamily(9); }},
        {"a decoration unknown", [](PageDisplayList& p) { p.runs[0].decoration = 8; }},
        {"a run's text past its bound",
         [](PageDisplayList& p) { p.runs[0].text = std::string(PageAnswerLimits::kMaxRunBytes + 1, 'w'); }},
        {"a coordinate far away", [](PageDisplayList& p) { p.runs[0].box.origin.y = 1e12; }},
        {"an endless coordinate", [inf](PageDisplayList& p) { p.borders[0].box.origin.x = -inf; }},
        {"a coordinate not a number", [nan](PageDisplayList& p) { p.runs[0].baseline = nan; }},
        {"a negative width", [](PageDisplayList& p) { p.backgrounds[0].clip.size.width = -1; }},
        {"a negative radius", [](PageDisplayList& p) { p.backgrounds[0].radii.x[0] = -3; }},
        {"a border wider than any", [](PageDisplayList& p) { p.borders[0].sides[0].width = 1e6; }},
        {"a border style unknown",
         [](PageDisplayList& p) { p.borders[0].sides[1].style = ui::PageBorder::Style(7); }},
        {"a repeat unknown",
         [](PageDisplayList& p) { p.backgrounds[0].repeat = ui::PageBackground::Repeat(4); }},
        {"a marker unknown", [](PageDisplayList& p) { p.markers[0].kind = ui::PageListMarker::Kind(4); }},
        {"an item of no run", [](PageDisplayList& p) { p.items[1].index = 1; }},
        {"an item of an unknown kind", [](PageDisplayList& p) { p.items[0].kind = ui::PageItem::Kind(4); }},
        {"an item in a clip not sent", [](PageDisplayList& p) { p.items[1].clip = 1; }},
        {"an item in a clip below none", [](PageDisplayList& p) { p.items[1].clip = -2; }},
        {"an address past its bound",
         [](PageDisplayList& p) {
             p.links[0].address = std::string(PageAnswerLimits::kMaxAddressBytes + 1, 'a');
         }},
        {"a page taller than any", [](PageDisplayList& p) { p.height = 1e9; }},
        {"a text past its bound",
         [](PageDisplayList& p) { p.text = std::string(PageAnswerLimits::kMaxTextBytes + 1, 'x'); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PageDisplayList page = everyKind();
        c.change(page);
        EXPECT_FALSE(ui::readPageAnswer(pageAnswer(page)));
    }

    const std::string good = pageAnswer(everyKind());
    ASSERT_TRUE(ui::readPageAnswer(good));
    struct Bytes {
        const char* name;
        std::string frame;
    } frames[] = {
        {"no frame", ""},
        {"another magic", "XQXP" + good.substr(4)},
        {"a job's frame", good.substr(0, 4) + "J" + good.substr(5)},
        {"cut short", good.substr(0, good.size() - 1)},
        {"something after it", good + "x"},
        {"a length of more than is there",
         [&] {
             std::string longer = good;
             longer[5] = char(uint8_t(longer[5]) + 1);
             return longer;
         }()},
        {"a length above the largest answer",
         [&] {
             std::string huge = good.substr(0, 5) + std::string("\xff\xff\xff\x7f", 4);
             return huge + good.substr(9);
         }()},
        {"a kind unknown",
         [&] {
             std::string unknown = good;
             unknown[9] = 9;
             return unknown;
         }()},
        {"more style sheets than may be asked",
         ui::encodePageAnswer({PageAnswer::Kind::kStyleSheets,
                               1,
                               std::vector<std::string>(PageAnswerLimits::kMaxStyleSheets + 1, "a"),
                               {}})},
    };
    for (const auto& f : frames) {
        SCOPED_TRACE(f.name);
        EXPECT_FALSE(ui::readPageAnswer(f.frame));
    }
}

TEST(PageDisplayList, ACountNeverReservesMoreThanTheBytesThatFollowCouldHold) {
    // A page of one run whose count claims a million: the reader stops at the count.
    PageDisplayList page;
    page.runs.resize(1);
    page.runs[0].text = "x";
    page.items = {{ui::PageItem::Kind::kText, 0, -1}};
    std::string frame = pageAnswer(page);
    // kind, load, width, height, pictures' count, then the runs' count.
    const size_t runsCount = 9 + 1 + 8 + 16 + 4;
    ASSERT_EQ(frame.substr(runsCount, 4), std::string("\x01\x00\x00\x00", 4));
    frame.replace(runsCount, 4, std::string("\x40\x42\x0f\x00", 4));
    EXPECT_FALSE(ui::readPageAnswer(frame));
}

TEST(PageDisplayList, AJobReadsBackAsTheAppSentIt) {
    ui::PageJob job;
    job.load = 42;
    job.hasContent = true;
    job.body = "<p>正文</p>";
    job.baseURL = "http://e.com/p/";
    job.styleSheets = {{"http://e.com/a.css", "p{}"}, {"http://e.com/failed.css", ""}};
    job.mayAskForStyleSheets = true;
    job.pictureSizes = {{"http://e.com/a.png", {220, 158}}};
    job.width = 375;
    job.height = 667;
    const auto read = ui::readPageJob(ui::encodePageJob(job));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->load, 42u);
    EXPECT_EQ(read->body, job.body);
    EXPECT_EQ(read->styleSheets, job.styleSheets);
    EXPECT_TRUE(read->mayAskForStyleSheets);
    EXPECT_EQ(read->pictureSizes.at("http://e.com/a.png"), (ui::Size{220, 158}));
    EXPECT_EQ(read->height, 667);

    ui::PageJob layout;
    layout.load = 42;
    layout.width = 320;
    const auto laidOut = ui::readPageJob(ui::encodePageJob(layout));
    ASSERT_TRUE(laidOut);
    EXPECT_FALSE(laidOut->hasContent);
    EXPECT_EQ(laidOut->width, 320);
    EXPECT_FALSE(ui::readPageJob(ui::encodePageAnswer({PageAnswer::Kind::kRefused, 1, {}, {}})));
}

}  // namespace
