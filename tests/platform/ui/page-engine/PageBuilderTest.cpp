// The renderer's side of the jobs, in-process: a page laid out and kept, rectangles of it painted
// at a scale, its pictures taken and painted where they show; a paint cairo cannot make fails
// that paint only.
#include "platform/ui/page-engine/PageBuilder.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "platform/ui/Image.h"
#include "tests/platform/ui/page-engine/PageInProcess.h"

namespace {

using ui::PageAnswer;
using ui::PageJob;
using ui::PageReference;
using ui::Rect;

PageJob layout(uint64_t load, const std::string& body) {
    return kqx::testing::layoutJob(body, "http://e.com/page.html", {375, 667}, load);
}

PageJob paint(uint64_t load, Rect rect, double scale) {
    return kqx::testing::paintJob(rect, scale, load);
}

// The tile's pixel at (x, y), opaque RGB.
uint32_t pixel(const ui::PageTile& tile, int x, int y) {
    return tile.pixels[size_t(y) * size_t(tile.width) + size_t(x)] & 0xffffffu;
}

constexpr uint32_t kBlue = 0x0000ff, kPaper = 0xfafafa, kRed = 0xff0000;

TEST(PageBuilder, PaintsTheRectanglesAskedOfThePageItLaidOutAndItsPictures) {
    ui::PageBuilder builder;
    EXPECT_EQ(builder.answer(paint(5, Rect::make(0, 0, 10, 10), 1)).kind, PageAnswer::Kind::kNoPage)
        << "nothing laid out";
    const auto laidOut = builder.answer(
        layout(5,
               "<body style='margin:0;background:#fafafa'><div style='height:100px;background:#00f'></div>"
               "<img src='p.png' width='50' height='50' style='display:block'><p>字</p></body>"));
    ASSERT_EQ(laidOut.kind, PageAnswer::Kind::kPage);
    EXPECT_EQ(laidOut.page->background, (ui::PageColor{0xfa, 0xfa, 0xfa, 255}));
    ASSERT_EQ(laidOut.page->pictures.size(), 1u);
    EXPECT_EQ(builder.answer(paint(4, Rect::make(0, 0, 10, 10), 1)).kind, PageAnswer::Kind::kNoPage)
        << "another load's";

    // A row of the page at scale 2: its own size in pixels, the page's colours where they are.
    auto row = builder.answer(paint(5, Rect::make(0, 0, 375, 256), 2));
    ASSERT_EQ(row.kind, PageAnswer::Kind::kTile);
    EXPECT_EQ(row.load, 5u);
    EXPECT_EQ(row.tile->rect, Rect::make(0, 0, 375, 256));
    EXPECT_EQ(row.tile->width, 750);
    EXPECT_EQ(row.tile->height, 512);
    EXPECT_EQ(pixel(*row.tile, 10, 10), kBlue);
    EXPECT_EQ(pixel(*row.tile, 50, 250), kPaper) << "the picture's place, empty until it comes";
    EXPECT_EQ(pixel(*row.tile, 700, 500), kPaper);

    // A rectangle anywhere, at a scale of its own: the page moved under it.
    const auto part = builder.answer(paint(5, Rect::make(10, 90, 20, 20), 1));
    ASSERT_EQ(part.kind, PageAnswer::Kind::kTile);
    ASSERT_EQ(part.tile->width, 20);
    EXPECT_EQ(pixel(*part.tile, 5, 5), kBlue);
    EXPECT_EQ(pixel(*part.tile, 5, 15), kPaper);

    // The picture taken, decoded here: it shows in the next paint where the page put it, and
    // only that place is to be painted again (the page gave its size: the layout stands).
    PageJob picture = kqx::testing::pictureJob(
        "http://e.com/p.png", *ui::Image::withColor(ui::Color::rgb(1, 0, 0), {8, 8})->pngData(), 5);
    const auto placed = builder.answer(picture);
    EXPECT_EQ(placed.kind, PageAnswer::Kind::kPicturePlaced);
    EXPECT_EQ(placed.places, (std::vector<Rect>{Rect::make(0, 100, 50, 50)}));
    EXPECT_EQ(builder.answer(picture).kind, PageAnswer::Kind::kPictureRefused) << "taken once";
    picture.pictureBytes = "not a picture";
    picture.pictureAddress = "http://e.com/q.png";
    EXPECT_EQ(builder.answer(picture).kind, PageAnswer::Kind::kPictureRefused);
    row = builder.answer(paint(5, Rect::make(0, 0, 375, 256), 2));
    ASSERT_EQ(row.kind, PageAnswer::Kind::kTile);
    EXPECT_EQ(pixel(*row.tile, 50, 250), kRed);
}

// A rectangle past a tile's bounds (the reader of jobs refuses it; the builder is given it here
// directly) or of no size: that paint fails, and the next is painted.
TEST(PageBuilder, APaintPastATilesBoundsFailsThatPaintOnly) {
    ui::PageBuilder builder;
    ASSERT_EQ(builder.answer(layout(1, "<p>字</p>")).kind, PageAnswer::Kind::kPage);
    EXPECT_EQ(builder.answer(paint(1, Rect::make(0, 0, 40'000, 10), 1)).kind, PageAnswer::Kind::kPaintFailed);
    EXPECT_EQ(builder.answer(paint(1, Rect::make(0, 0, 4000, 4000), 1)).kind, PageAnswer::Kind::kPaintFailed);
    EXPECT_EQ(builder.answer(paint(1, Rect::make(0, 0, 0, 10), 1)).kind, PageAnswer::Kind::kPaintFailed);
    EXPECT_EQ(builder.answer(paint(1, Rect::make(0, 0, 375, 256), 1)).kind, PageAnswer::Kind::kTile);
}

// The builder paints tile after tile into the same memory, but never over a tile whose answer is
// still held. A band across the page's top is no background of the whole page.
TEST(PageBuilder, ATileHeldIsNotPaintedOver) {
    ui::PageBuilder builder;
    const auto laidOut = builder.answer(layout(
        1,
        "<body style='margin:0'><div style='height:100px;background:#00f'></div><div style='height:200px'>"
        "</div></body>"));
    ASSERT_EQ(laidOut.kind, PageAnswer::Kind::kPage);
    EXPECT_EQ(laidOut.page->background, (ui::PageColor{255, 255, 255, 255}));
    const auto blue = builder.answer(paint(1, Rect::make(0, 0, 10, 10), 1));
    ASSERT_EQ(blue.kind, PageAnswer::Kind::kTile);
    const auto white = builder.answer(paint(1, Rect::make(0, 200, 10, 10), 1));
    ASSERT_EQ(white.kind, PageAnswer::Kind::kTile);
    EXPECT_NE(blue.tile, white.tile);
    EXPECT_EQ(pixel(*blue.tile, 5, 5), kBlue);
    EXPECT_EQ(pixel(*white.tile, 5, 5), 0xffffffu);
}

// Each address the renderer asks the app for comes with where the page wrote it: the text as the
// engine read it (an attribute's "&amp;" read as "&"), in the page or in the sheet that wrote it,
// at a place where that text stands; a <base> likewise, the first one only, as a browser takes it.
TEST(PageBuilder, EachAddressAskedForSaysWhereThePageWroteIt) {
    const std::string body =
        "<head><base href='/pictures/'><base href='/other/'>"
        "<link rel='stylesheet' href='../css/main.css'></head>"
        "<body><img src='a.png?w=1&amp;h=2' width=10 height=10><p "
        "style='background:url(\"b.png\")'>字</p><div>块</div>"
        "<img src='data:image/png;base64,AAAA' width=10 height=10></body>";
    const std::string sheet = "@import url('more.css');\ndiv { background: url(bg.png) }";
    const std::string sheetAddress = "http://e.com/css/main.css";
    ui::PageBuilder builder;
    PageJob job = layout(1, body);
    job.mayAskForStyleSheets = true;
    const auto sheets = builder.answer(job);
    ASSERT_EQ(sheets.kind, PageAnswer::Kind::kStyleSheets);
    ASSERT_EQ(sheets.styleSheets.size(), 1u);
    EXPECT_EQ(sheets.styleSheets[0].address, sheetAddress);
    EXPECT_EQ(sheets.styleSheets[0].reference.written, "../css/main.css");
    EXPECT_EQ(sheets.styleSheets[0].reference.in, "");
    EXPECT_TRUE(ui::isWrittenAt(body, sheets.styleSheets[0].reference.at, "../css/main.css"));
    EXPECT_EQ(sheets.base.written, "/pictures/");
    EXPECT_TRUE(ui::isWrittenAt(body, sheets.base.at, "/pictures/"));

    job.styleSheets[sheetAddress] = sheet;
    const auto more = builder.answer(job);
    ASSERT_EQ(more.kind, PageAnswer::Kind::kStyleSheets);
    ASSERT_EQ(more.styleSheets.size(), 1u);
    EXPECT_EQ(more.styleSheets[0].address, "http://e.com/css/more.css");
    EXPECT_EQ(more.styleSheets[0].reference.written, "more.css");
    EXPECT_EQ(more.styleSheets[0].reference.in, sheetAddress);
    EXPECT_TRUE(ui::isWrittenAt(sheet, more.styleSheets[0].reference.at, "more.css"));

    job.styleSheets["http://e.com/css/more.css"] = "";
    job.mayAskForStyleSheets = false;
    const auto laidOut = builder.answer(job);
    ASSERT_EQ(laidOut.kind, PageAnswer::Kind::kPage);
    EXPECT_EQ(laidOut.page->base.written, "/pictures/");
    std::map<std::string, PageReference> references;
    for (const auto& picture : laidOut.page->pictures) references[picture.address] = picture.reference;
    const struct {
        const char* address;
        const char* written;
        std::string in;
        const std::string& source;
    } cases[] = {
        {"http://e.com/pictures/a.png?w=1&h=2", "a.png?w=1&h=2", "", body},
        {"http://e.com/pictures/b.png", "b.png", "", body},
        {"http://e.com/css/bg.png", "bg.png", sheetAddress, sheet},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        ASSERT_EQ(references.count(c.address), 1u);
        const PageReference& reference = references[c.address];
        EXPECT_EQ(reference.written, c.written);
        EXPECT_EQ(reference.in, c.in);
        EXPECT_TRUE(ui::isWrittenAt(c.source, reference.at, c.written));
    }
    // Not a web address: not the app's to fetch, and no place is looked for.
    for (const auto& [address, reference] : references)
        if (!ui::hasWebScheme(address)) EXPECT_EQ(reference.written, "") << address;
}

// Where a renderer says a reference is written is read in the time the text takes: as it is, or
// as an attribute writes an "&".
TEST(PageReferences, AreFoundAndCheckedWhereTheyAreWritten) {
    const std::string page = "<img src='x.png'><img src='a.png?w=1&amp;h=2'>";
    EXPECT_EQ(ui::whereWritten(page, "x.png"), page.find("x.png"));
    EXPECT_EQ(ui::whereWritten(page, "a.png?w=1&h=2"), page.find("a.png?w=1&amp;h=2"));
    EXPECT_EQ(ui::whereWritten(page, "y.png"), std::nullopt);
    EXPECT_EQ(ui::whereWritten(page, ""), std::nullopt);
    EXPECT_TRUE(ui::isWrittenAt(page, page.find("x.png"), "x.png"));
    EXPECT_TRUE(ui::isWrittenAt(page, page.find("a.png"), "a.png?w=1&h=2"));
    EXPECT_TRUE(ui::isWrittenAt(page, page.find("a.png"), "a.png?w=1&amp;h=2"));
    EXPECT_FALSE(ui::isWrittenAt(page, page.find("a.png"), "a.png?w=1&h=3"));
    EXPECT_FALSE(ui::isWrittenAt(page, 0, "x.png"));
    EXPECT_FALSE(ui::isWrittenAt(page, page.size() - 2, "x.png"));
    EXPECT_FALSE(ui::isWrittenAt(page, page.size() + 10, "x.png"));
    EXPECT_FALSE(ui::isWrittenAt(page, 3, ""));
}

// An address written with character references (a publishing tool writes its queries' "&" as
// "&#038;") is found as the engine reads it; a reference that reads as no character, or runs on
// past the digits any character needs, is not read as one, so a check never runs on with it.
TEST(PageReferences, AreFoundWrittenWithCharacterReferences) {
    const struct {
        const char* source;
        const char* text;
        bool found;
    } cases[] = {
        {"<img src='a.png?w=8&#038;h=8'>", "a.png?w=8&h=8", true},
        {"<img src='a.png?w=8&#x26;h=8&#X26;q=&#22269;'>", "a.png?w=8&h=8&q=国", true},
        {"<img src='&#x61;.png'>", "a.png", true},
        {"<img src='a&#46;png?t=&quot;&apos;&lt;&gt;'>", "a.png?t=\"'<>", true},
        {"<img src='a.png?w=8&#00000038;h=8'>", "a.png?w=8&h=8", true},
        {"<img src='a.png?w=8&#000000038;h=8'>", "a.png?w=8&h=8", false},
        {"<img src='a.png?w=8&#38h=8'>", "a.png?w=8&h=8", false},
        {"<img src='a.png?w=8&#0;h=8'>", "a.png?w=8\xEF\xBF\xBDh=8", false},
        {"<img src='a.png?w=8&#xD800;h=8'>", "a.png?w=8\xED\xA0\x80h=8", false},
        {"<img src='a.png?w=8&#x110000;h=8'>", "a.png?w=8\xF4\x90\x80\x80h=8", false},
        {"<img src='a.png?w=8&#39;h=8'>", "a.png?w=8&h=8", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const std::string source = c.source;
        const auto at = ui::whereWritten(source, c.text);
        EXPECT_EQ(at.has_value(), c.found);
        const size_t src = source.find('\'') + 1;
        EXPECT_EQ(ui::isWrittenAt(source, src, c.text), c.found);
        if (c.found) EXPECT_EQ(at, src);
    }
    // However many zeros run on after "&#", a check reads no more than the digits allowed.
    const std::string zeros = "a.png?w=8&#" + std::string(100'000, '0') + "38;h=8";
    EXPECT_FALSE(ui::characterReferenceAt(zeros.substr(zeros.find('&'))));
    EXPECT_FALSE(ui::isWrittenAt(zeros, 0, "a.png?w=8&h=8"));
}

}  // namespace
