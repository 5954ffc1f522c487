// The format between the app and its page renderer: what the reader accepts is exactly what
// the renderer may send (a page's summary, a tile's pixels), and anything else is refused whole.
#include "platform/ui/PageDisplayList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

namespace {

using ui::PageAnswer;
using ui::PageAnswerLimits;
using ui::PageJob;
using ui::PageSummary;
using ui::PageTile;
using ui::Rect;

// The valid page that the refusal cases start from and change. Its values exercise the encoding: a
// fractional height, text in multi-byte characters with a line break, and one picture of each
// sized flag. Its pictures carry no reference, which the cases about references rely on.
PageSummary summary() {
    PageSummary page;
    page.width = 375;
    page.height = 1200.5;
    page.background = {250, 248, 240, 255};
    page.pictures = {{"http://e.com/a.png", true}, {"http://e.com/b.png", false}};
    page.links = {{Rect::make(10, 10, 50, 20), "http://e.com/next.html"}};
    page.text = "珠宝\n招聘";
    return page;
}

// count pictures of web addresses, each with the place its address is written at.
std::vector<ui::PagePicture> manyPictures(size_t count) {
    std::vector<ui::PagePicture> pictures;
    for (size_t i = 0; i < count; ++i) {
        const std::string name = std::to_string(i) + ".png";
        pictures.push_back({"http://e.com/" + name, true, {name, "", uint32_t(10 * i)}});
    }
    return pictures;
}

// The default size agrees with the rectangle: 1.5 by 1 at scale 2 is 3 by 2 pixels. A caller
// passing another size changes the pixels but not the rectangle.
std::shared_ptr<PageTile> tile(int width = 3, int height = 2) {
    auto t = std::make_shared<PageTile>();
    t->rect = Rect::make(0, 256, 1.5, 1);
    t->scale = 2;
    t->width = width;
    t->height = height;
    // Pixels differ from one another, so a shifted or swapped one shows: pixel 2 is 0xff020406.
    // They are opaque already, so the reader's forcing of alpha leaves them equal to what was
    // sent.
    for (int i = 0; i < width * height; ++i) t->pixels.push_back(0xff000000u | uint32_t(i * 0x010203));
    return t;
}

std::string summaryAnswer(const PageSummary& page) {
    PageAnswer answer;
    answer.kind = PageAnswer::Kind::kPage;
    answer.load = 7;
    answer.page = std::make_shared<const PageSummary>(page);
    return ui::encodePageAnswer(answer);
}

std::string tileAnswer(const std::shared_ptr<PageTile>& t) {
    PageAnswer answer;
    answer.kind = PageAnswer::Kind::kTile;
    answer.load = 7;
    answer.tile = t;
    return ui::encodePageAnswer(answer);
}

// The offset of the tile's width field in tileAnswer's frame: header, kind, load, rect, scale.
constexpr size_t kTileWidthAt = ui::kPageFrameHeaderBytes + 1 + 8 + 4 * 8 + 8;

// Writes v over four bytes in place, lowest byte first: 4096 becomes 00 10 00 00. The frame keeps
// its length, so a patched frame is not refused merely for being cut or too long. The caller must
// pass an offset with four bytes left in the frame.
void putU32(std::string& frame, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) frame[at + size_t(i)] = char((v >> (8 * i)) & 0xff);
}

TEST(PageDisplayList, AnswersOfEveryKindReadBackAsTheyWereSent) {
    const auto page = ui::readPageAnswer(summaryAnswer(summary()));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->kind, PageAnswer::Kind::kPage);
    EXPECT_EQ(page->load, 7u);
    ASSERT_TRUE(page->page);
    EXPECT_EQ(page->page->height, 1200.5);
    EXPECT_EQ(page->page->background, (ui::PageColor{250, 248, 240, 255}));
    ASSERT_EQ(page->page->pictures.size(), 2u);
    EXPECT_FALSE(page->page->pictures[1].sized);
    ASSERT_EQ(page->page->links.size(), 1u);
    EXPECT_EQ(page->page->links[0].address, "http://e.com/next.html");
    EXPECT_EQ(page->page->text, "珠宝\n招聘");
    // Encoding what was read must give the same bytes again, which also covers encoded fields not
    // compared one by one above, such as the link's box.
    EXPECT_EQ(ui::encodePageAnswer(*page), summaryAnswer(summary()));

    const auto painted = ui::readPageAnswer(tileAnswer(tile()));
    ASSERT_TRUE(painted && painted->tile);
    EXPECT_EQ(painted->tile->rect, Rect::make(0, 256, 1.5, 1));
    EXPECT_EQ(painted->tile->scale, 2);
    EXPECT_EQ(painted->tile->pixels, tile()->pixels);

    // These kinds are sent with neither a page nor a tile set, so the kind and load are what has
    // to survive.
    for (const auto kind : {PageAnswer::Kind::kRefused, PageAnswer::Kind::kNoPage,
                            PageAnswer::Kind::kPaintFailed, PageAnswer::Kind::kPictureRefused}) {
        PageAnswer answer;
        answer.kind = kind;
        answer.load = 3;
        const auto read = ui::readPageAnswer(ui::encodePageAnswer(answer));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->kind, kind);
        EXPECT_EQ(read->load, 3u);
    }
    PageAnswer sheets;
    sheets.kind = PageAnswer::Kind::kStyleSheets;
    // The second sheet is referred to from inside the first, so its reference names a.css's
    // address as the place it is written in, with an offset there.
    sheets.styleSheets = {{"http://e.com/a.css", {"a.css", "", 12}},
                          {"http://e.com/b.css", {"b.css", "http://e.com/a.css", 3}}};
    sheets.base = {"http://e.com/", "", 40};
    const auto read = ui::readPageAnswer(ui::encodePageAnswer(sheets));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->styleSheets.size(), 2u);
    EXPECT_EQ(read->styleSheets[1].address, "http://e.com/b.css");
    EXPECT_EQ(read->styleSheets[1].reference.written, "b.css");
    EXPECT_EQ(read->styleSheets[1].reference.in, "http://e.com/a.css");
    EXPECT_EQ(read->styleSheets[1].reference.at, 3u);
    EXPECT_EQ(read->base.written, "http://e.com/");
    EXPECT_EQ(read->base.at, 40u);
}

// Whatever a renderer sends in a tile's pixels, they are valid premultiplied colours once read.
TEST(PageDisplayList, ATilesPixelsAreOpaqueOnceRead) {
    auto t = tile();
    // Six pixels, as a 3 by 2 tile needs. In 0x10ff0000 red is larger than alpha, which
    // premultiplied colour does not allow; it must read back as 0xffff0000, with the colour bits
    // untouched.
    t->pixels = {0x00ffffffu, 0x10ff0000u, 0, 0x7f00ff00u, 0xffffffffu, 0x01020304u};
    const auto read = ui::readPageAnswer(tileAnswer(t));
    ASSERT_TRUE(read && read->tile);
    for (size_t i = 0; i < t->pixels.size(); ++i)
        EXPECT_EQ(read->tile->pixels[i], t->pixels[i] | 0xff000000u);
}

TEST(PageDisplayList, AnythingBeyondItsBoundsIsRefusedWhole) {
    const std::string good = summaryAnswer(summary());
    const std::string goodTile = tileAnswer(tile());
    // Changes the page before it is encoded, so the frame around it is well formed and the changed
    // value is what the reader has to refuse.
    const auto withSummary = [](const std::function<void(PageSummary&)>& change) {
        PageSummary page = summary();
        change(page);
        return summaryAnswer(page);
    };
    // Patches an encoded tile instead, leaving the other fields and the pixels as they were.
    // Fields count in steps of four bytes from the width: 0 is the width, 1 the height, 2 the
    // stride.
    const auto withTileField = [&](size_t field, uint32_t value) {
        std::string frame = goodTile;
        putU32(frame, kTileWidthAt + 4 * field, value);
        return frame;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::string frame;
    } frames[] = {
        {"no frame", ""},
        {"a cut header", good.substr(0, 5)},
        {"a job's frame", good.substr(0, 4) + "J" + good.substr(5)},
        {"a cut payload", good.substr(0, good.size() - 1)},
        {"bytes after the frame", good + "x"},
        {"an unknown kind",
         [&] {
             std::string frame = good;
             // The kind is the first byte after the header.
             frame[ui::kPageFrameHeaderBytes] = 9;
             return frame;
         }()},
        {"a height that is not a number", withSummary([&](PageSummary& p) { p.height = nan; })},
        {"a height past the coordinates", withSummary([](PageSummary& p) { p.height = 1e12; })},
        {"a link's box at infinity", withSummary([](PageSummary& p) {
             p.links[0].box = Rect::make(std::numeric_limits<double>::infinity(), 0, 1, 1);
         })},
        {"a link's address too long", withSummary([](PageSummary& p) {
             p.links[0].address.assign(PageAnswerLimits::kMaxAddressBytes + 1, 'a');
         })},
        {"text too long",
         withSummary([](PageSummary& p) { p.text.assign(PageAnswerLimits::kMaxTextBytes + 1, 'a'); })},
        // Only the pictures the app may fetch carry the places their addresses are written at.
        {"a reference on a picture of no web address", withSummary([](PageSummary& p) {
             p.pictures[0].address = "data:image/png;base64,AAAA";
             p.pictures[0].reference = {"a.png", "", 0};
         })},
        {"a reference past the pictures the app fetches", withSummary([](PageSummary& p) {
             // manyPictures gives each picture a reference, so one picture more than the limit
             // puts a reference where the reader takes none.
             p.pictures = manyPictures(PageAnswerLimits::kMaxFetchedPictures + 1);
         })},
        {"a tile of no width", withTileField(0, 0)},
        {"a tile wider than it holds", withTileField(0, 4)},
        {"a tile past a side's limit", withTileField(0, uint32_t(PageAnswerLimits::kMaxTileSide) + 1)},
        {"a stride that is not its width's", withTileField(2, 16)},
        {"an unknown pixel format",
         [&] {
             std::string frame = goodTile;
             // The format byte follows width, height and stride, three fields of four bytes, hence
             // 12 past the width.
             frame[kTileWidthAt + 12] = 2;
             return frame;
         }()},
        {"a tile's pixels cut short", goodTile.substr(0, goodTile.size() - 1)},
        {"a tile at a scale of zero",
         [] {
             auto t = tile();
             t->scale = 0;
             return tileAnswer(t);
         }()},
        {"a tile past the pixels a tile may hold",
         [] {
             // Within each side, past the whole: the reader refuses it before it reads a pixel.
             std::string frame = tileAnswer(tile(1, 1));
             // The stride is set to match the new width, so that it is not the reason for refusal.
             // 4096 by 2048 is 8,388,608 pixels, while the frame still carries one.
             putU32(frame, kTileWidthAt, 4096);
             putU32(frame, kTileWidthAt + 4, 2048);
             putU32(frame, kTileWidthAt + 8, 4096 * 4);
             return frame;
         }()},
    };
    for (const auto& f : frames) {
        SCOPED_TRACE(f.name);
        EXPECT_FALSE(ui::readPageAnswer(f.frame));
    }
    // The counterpart of the refused case: exactly the limit of web pictures, each with a
    // reference, is accepted. The data: picture put in front shows that one without a web address
    // takes no place among those the app fetches.
    EXPECT_TRUE(ui::readPageAnswer(withSummary([](PageSummary& p) {
        p.pictures = manyPictures(PageAnswerLimits::kMaxFetchedPictures);
        p.pictures.insert(p.pictures.begin(), {"data:image/png;base64,AAAA", true});
    })));
}

// A count the bytes that follow could not hold is refused before anything is reserved for it.
TEST(PageDisplayList, ACountNeverReservesMoreThanTheBytesThatFollowCouldHold) {
    PageSummary page = summary();
    page.pictures.clear();
    std::string frame = summaryAnswer(page);
    // Header, kind, load, width, height, background: then the pictures' count.
    const size_t picturesCount = ui::kPageFrameHeaderBytes + 1 + 8 + 8 + 8 + 4;
    // Confirms that the offset really is the pictures' count, zero here because they were cleared.
    // A change of layout then stops the test here instead of letting it patch some other field.
    ASSERT_EQ(frame.substr(picturesCount, 4), std::string("\x00\x00\x00\x00", 4));
    // Lowest byte first, this is 4096 pictures, with just one link and a short text behind it. The
    // explicit length of 4 is needed because the literal holds zero bytes, at which a plain string
    // would end.
    frame.replace(picturesCount, 4, std::string("\x00\x10\x00\x00", 4));
    EXPECT_FALSE(ui::readPageAnswer(frame));
}

TEST(PageDisplayList, JobsOfEveryKindReadBackAsTheAppSentThem) {
    PageJob layout;
    layout.load = 5;
    layout.hasContent = true;
    layout.body = "<p>珠宝</p>";
    layout.baseURL = "http://e.com/";
    layout.styleSheets = {{"http://e.com/a.css", "p{color:red}"}};
    layout.mayAskForStyleSheets = true;
    layout.width = 375;
    layout.height = 667;
    layout.screenSize = {414, 896};
    layout.screenScale = 3;
    auto read = ui::readPageJob(ui::encodePageJob(layout));
    ASSERT_TRUE(read);
    // The kind was never set on the job above: layout is what a new job starts as.
    EXPECT_EQ(read->kind, PageJob::Kind::kLayout);
    EXPECT_EQ(read->body, layout.body);
    EXPECT_EQ(read->styleSheets, layout.styleSheets);
    EXPECT_TRUE(read->mayAskForStyleSheets);
    EXPECT_EQ(read->height, 667);
    EXPECT_EQ(read->screenSize, layout.screenSize);
    EXPECT_EQ(read->screenScale, 3);
    // A screen of no size, or of a scale no tile is painted at, is no job.
    for (const auto& [size, scale] : {std::pair{ui::Size{0, 896}, 3.0}, std::pair{ui::Size{414, 896}, 0.0}}) {
        // Each odd job differs from the accepted one in a single respect, a zero width or a zero
        // scale, so the refusal can have no other cause.
        PageJob odd = layout;
        odd.screenSize = size;
        odd.screenScale = scale;
        EXPECT_FALSE(ui::readPageJob(ui::encodePageJob(odd)));
    }

    PageJob paint;
    paint.kind = PageJob::Kind::kPaint;
    paint.load = 5;
    // At scale 3 this is 1125 by 768, or 864,000 pixels, which a tile may hold.
    paint.rect = Rect::make(0, 512, 375, 256);
    paint.scale = 3;
    read = ui::readPageJob(ui::encodePageJob(paint));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->rect, paint.rect);
    EXPECT_EQ(read->scale, 3);
    // A paint of more pixels than a tile holds is no job.
    paint.rect = Rect::make(0, 0, 1024, 1024);
    // The scale is still 3, so 1024 by 1024 asks for 3072 by 3072, or 9,437,184 pixels.
    EXPECT_FALSE(ui::readPageJob(ui::encodePageJob(paint)));

    PageJob picture;
    picture.kind = PageJob::Kind::kPicture;
    picture.load = 5;
    picture.pictureAddress = "http://e.com/a.png";
    // Six bytes with a zero among them: the length is given so the string keeps what follows the
    // zero, and the comparison below shows that the encoding does too.
    picture.pictureBytes = std::string("\x89PNG\0\x01", 6);
    read = ui::readPageJob(ui::encodePageJob(picture));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->pictureAddress, picture.pictureAddress);
    EXPECT_EQ(read->pictureBytes, picture.pictureBytes);
}

}  // namespace
