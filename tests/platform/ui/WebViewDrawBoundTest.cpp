// Pages whose drawing once held the app's main thread, opened in the web view through the page
// renderer, which paints them: each shows painted at the top and far down it (or, for the one
// page marked so, as text where the layout's limits, the renderer's deadline or its memory cap
// end it, and for no other cause), and the view's draw copies tiles only. A
// renderer taken over by a page may answer as it likes: a tile the view did not ask for ends it,
// and the page shows as text.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/FramePacing.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Render.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "sandbox/BackendServer.h"
#include "tests/platform/ui/PageRendererTesting.h"
#include "tests/platform/ui/WebViewInWindow.h"
#include "tests/support/TestEnvironment.h"

namespace {

using kqx::testing::repeatedText;
using kqx::testing::waitFor;
using ui::WebView;

std::string demoFile(const std::string& path) {
    std::ifstream in(kqx::testing::demoDataFolder() + "/web/" + path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string tilePng() {
    static const std::string png = *ui::Image::withColor(ui::Color::rgb(0.1, 0.3, 0.9), {6, 6})->pngData();
    return png;
}

// The answer of a paint of rect at scale, of width x height pixels of one colour.
std::string tileAnswer(ui::Rect rect, double scale, int width, int height) {
    ui::PageAnswer answer;
    answer.kind = ui::PageAnswer::Kind::kTile;
    answer.load = 1;
    answer.tile = std::make_shared<ui::PageTile>();
    answer.tile->rect = rect;
    answer.tile->scale = scale;
    answer.tile->width = width;
    answer.tile->height = height;
    answer.tile->pixels.assign(size_t(width) * size_t(height), 0xff00ff00u);
    return ui::encodePageAnswer(answer);
}

// The web view at the phone's size in a key window, its pages from a loopback server by path.
class WebViewDrawBoundTest : public kqx::testing::WebViewInWindow {
  protected:
    void SetUp() override {
        server.handlePage("/", [this](const std::string& path) -> sandbox::RawAnswer {
            auto found = files.find(path);
            if (found == files.end()) return {404, "not found", "text/plain", {}};
            const auto endsWith = [&](const char* end) {
                return path.size() > 4 && path.compare(path.size() - 4, 4, end) == 0;
            };
            return {200, found->second,
                    endsWith(".css")   ? "text/css"
                    : endsWith(".png") ? "image/png"
                                       : "text/html; charset=utf-8",
                    {}};
        });
        show();
    }
    // The window drawn at scale 2 with the page scrolled to top, once what shows there is painted.
    std::shared_ptr<const ui::Image> drawnAt(double top) {
        web->scrollView()->setContentOffset({0, top});
        if (!waitFor([&] { return web->isPainted() || shownAsText(); })) return nullptr;
        return ui::renderToImage(*window, 2);
    }

    // kPage: shows painted (each of these paints within the renderer's deadline, a few times
    // over on a loaded machine); kEither: painted, or as text where the renderer's deadline, its
    // memory cap or the layout's limits end it.
    enum class Shows { kPage, kEither };
    struct Case {
        const char* name;
        std::string page;
        Shows shows;
    };
    // Each page opened shows as it should: painted at the top, half way and at the bottom, each
    // draw copying the tiles that meet the screen and no more.
    void expectEachShows(const std::vector<Case>& cases) {
        files["/Help/tile.png"] = tilePng();
        files["/Pages/kqx.css"] = demoFile("Pages/kqx.css");
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            files["/Help/page.html"] = c.page;
            open(address("/Help/page.html"));
            if (shownAsText()) {
                EXPECT_EQ(c.shows, Shows::kEither) << "ended by the renderer's limits only";
                // Ended by the renderer's deadline, its memory cap or the layout's limits, and
                // by nothing else (a renderer that died, an answer refused).
                const auto cause = web->textCause();
                EXPECT_TRUE(cause == WebView::TextCause::kPastDeadline ||
                            cause == WebView::TextCause::kPastMemoryCap ||
                            cause == WebView::TextCause::kRefused)
                    << "cause " << int(cause);
                EXPECT_FALSE(web->shownPage());
                continue;
            }
            ASSERT_TRUE(web->shownPage());
            const double bottom = web->scrollView()->maxContentOffset().y;
            for (const double top : {0.0, bottom / 2, bottom}) {
                SCOPED_TRACE(top);
                const auto frame = drawnAt(top);
                ASSERT_TRUE(frame);
                if (shownAsText()) break;
                EXPECT_GE(web->lastTileDraw().tiles, 1u);
                EXPECT_LE(web->lastTileDraw().tiles, size_t(667 / WebView::kTileHeight) + 2);
            }
        }
    }

    std::map<std::string, std::string> files;
};

// The pages measured when drawing was unbounded, and pages of every other kind of item the
// painter draws, each reaching far beyond a screen or piling up on one: none is refused for what
// painting it costs.
TEST_F(WebViewDrawBoundTest, EachPageShowsPaintedOrAsTextWhereTheRenderersLimitsEndIt) {
    std::string absoluteDashed, roundedDotted, stackedTiles, clipped;
    for (int i = 0; i < 300; ++i)
        absoluteDashed += "<div style='position:absolute;left:" + std::to_string(i % 150) +
                          "px;top:" + std::to_string(i * 3) +
                          "px;width:200px;height:3000000px;border:2px dashed #444'></div>";
    for (int i = 0; i < 50; ++i)
        roundedDotted += "<div style='position:absolute;left:-" + std::to_string(i * 997) + "px;top:-" +
                         std::to_string(i * 1009) +
                         "px;width:4000000px;height:4000000px;border:3px dotted #333;border-radius:50%'></div>";
    for (int i = 0; i < 1000; ++i)
        stackedTiles += "<div style='position:absolute;top:0;left:0;width:375px;height:667px;"
                        "background:url(tile.png) repeat;background-size:1px 1px'></div>";
    for (int i = 0; i < 300; ++i)
        clipped += "<div style='overflow:hidden;height:2px'><p style='height:4000000px;background:#eee;"
                   "border:1px solid #999;margin:0'>裁</p></div>";
    expectEachShows({
        // Those that took seconds a draw when drawing was unbounded.
        {"240 nested boxes 4,000,000 pixels tall with dotted borders",
         "<style>div{border:1px dotted #777;height:4000000px}</style>" + repeatedText("<div>", 240) + "深",
         Shows::kPage},
        {"300 boxes placed one over another, 3,000,000 pixels tall, with dashed borders",
         absoluteDashed + "<p>虚线</p>", Shows::kPage},
        {"40,000 one-pixel words on one screen",
         "<p style='font-size:1px;line-height:1px;margin:0'>" + repeatedText("w ", 40'000) + "</p>",
         Shows::kPage},
        {"50 dotted rounded borders round huge boxes", roundedDotted + "<p>圆角</p>", Shows::kPage},
        {"1,000 boxes stacked with a tile of a point", stackedTiles + "<p>平铺</p>", Shows::kPage},
        {"generated text stacked at the top",
         "<style>p{position:absolute;top:0;left:0;margin:0}p::before{content:\"" + repeatedText("w ", 1000) +
             "\"}</style>" + repeatedText("<p></p>", 400) + "<div>生成</div>",
         Shows::kEither},
        // Every other kind of item.
        {"a translucent background rounded by half the page",
         "<div "
         "style='height:4000000px;border-radius:187px/2000000px;background:rgba(200,0,0,.5)'>半透明</div>",
         Shows::kPage},
        {"a picture repeated down the page",
         "<div style='height:4000000px;background:url(tile.png) repeat-y;background-size:20px "
         "7px'>竖排</div>",
         Shows::kPage},
        {"a picture of the page's size", "<img src='tile.png' width='4000000' height='4000000'>",
         Shows::kPage},
        {"markers of every kind down a long list",
         "<ul style='list-style:circle'>" + repeatedText("<li>圈</li>", 400) +
             "</ul><ul style='list-style:square'>" + repeatedText("<li>方</li>", 400) + "</ul><ul>" +
             repeatedText("<li>点</li>", 400) + "</ul><ul style='list-style-image:url(tile.png)'>" +
             repeatedText("<li>图</li>", 400) + "</ul>",
         Shows::kPage},
        {"overflow clips round boxes 4,000,000 pixels tall", clipped, Shows::kPage},
        {"decorated text of the largest size",
         "<p style='font-size:400px;text-decoration:underline overline line-through'>" +
             repeatedText("线", 30) + "</p>",
         Shows::kPage},
        {"sides of every style round a tall box, rounded unevenly",
         "<div style='height:4000000px;border-top:9px dotted red;border-right:4px dashed blue;"
         "border-bottom:2px solid green;border-left:6px dotted;border-radius:100px 2000000px'>边</div>",
         Shows::kPage},
        // The demo's own pages.
        {"the help page", demoFile("Help/account.html"), Shows::kPage},
        {"the agreement", demoFile("Pages/services.html"), Shows::kPage},
    });
}

// Displays once refused when the app read them, for what its draw of their worst screen would
// cost (translucent boxes in a clip, long runs, characters and emoji each new), made by pages.
TEST_F(WebViewDrawBoundTest, ThePagesOnceRefusedForTheirDrawingCostShowPainted) {
    const auto entity = [](uint32_t c) { return "&#" + std::to_string(c) + ";"; };
    std::string sizes, emoji, people, translucent;
    for (int i = 0; i < 300; ++i)
        sizes += "<span style='font-size:" + std::to_string(1 + i) +
                 "px;font-weight:" + std::to_string(100 + (i % 10) * 100) + "'>" +
                 entity(0x4E00 + uint32_t(i)) + "</span>";
    for (int i = 0; i < 300; ++i) emoji += entity(0x1F300 + uint32_t(i));
    // Twenty people and hands a skin tone may follow, in the five tones.
    const uint32_t toned[] = {0x1F466, 0x1F467, 0x1F468, 0x1F469, 0x1F44A, 0x1F44B, 0x1F44C,
                              0x1F44D, 0x1F44E, 0x1F44F, 0x1F450, 0x1F645, 0x1F646, 0x1F647,
                              0x1F64B, 0x1F64C, 0x1F64D, 0x1F64E, 0x1F64F, 0x1F6B4};
    for (int i = 0; i < 100; ++i) people += entity(toned[i / 5]) + entity(0x1F3FB + uint32_t(i % 5));
    for (int i = 0; i < 1000; ++i)
        translucent +=
            "<div style='position:absolute;top:0;left:0;width:375px;height:667px;"
            "background:rgba(10,10,10,.5)'></div>";
    expectEachShows({
        {"1,000 translucent boxes clipped, one over another",
         "<div style='overflow:hidden;height:667px;position:relative'>" + translucent + "</div><p>透明</p>",
         Shows::kPage},
        {"2,000 long words stacked at the top",
         "<style>p{position:absolute;top:0;left:0;margin:0;font-size:40px}p::before{content:\"" +
             repeatedText("w", 1000) + "\"}</style>" + repeatedText("<p></p>", 2000) + "<div>长词</div>",
         Shows::kPage},
        {"300 sizes of one font, each a new character", "<p>" + sizes + "</p>", Shows::kPage},
        {"300 emoji at 16 px, each new", "<p style='font-size:16px'>" + emoji + "</p>", Shows::kPage},
        {"100 emoji at 40 px: twenty people in five skin tones",
         "<p style='font-size:40px'>" + people + "</p>", Shows::kPage},
    });
}

// What a renderer taken over by a page could answer to a paint: a tile of another size or place
// than the one asked for, or pixels past what a tile may hold. Each ends that renderer, and the
// page shows as its text.
TEST_F(WebViewDrawBoundTest, ATileNotAskedForFromATakenOverRendererShowsThePageAsText) {
    struct Case {
        const char* name;
        std::string tile;
    } cases[] = {
        {"a tile of another place", tileAnswer(ui::Rect::make(0, 1024, 375, 256), 2, 750, 512)},
        {"a tile smaller than asked", tileAnswer(ui::Rect::make(0, 0, 375, 256), 2, 10, 10)},
    };
    files["/text.html"] = "<p>正文</p>";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string laidOutFile = kqx::testing::sandboxHome() + "/laid-out.bin";
        const std::string tileFile = kqx::testing::sandboxHome() + "/tile.bin";
        std::ofstream(laidOutFile, std::ios::binary) << kqx::testing::laidOutAnswer(2000, "正文");
        std::ofstream(tileFile, std::ios::binary) << c.tile;
        kqx::testing::RendererProgram program(kqx::testing::MisbehavingRenderers::laysOutThen(
            laidOutFile, "cat '" + tileFile + "' >&3\nexec cat <&3 >/dev/null\n"));
        freshView();
        web->loadRequest(address("/text.html"));
        ASSERT_TRUE(waitFor([&] { return shownAsText(); }));
        EXPECT_EQ(web->pageText(), "正文");
    }
}

// A page a sliver longer than its rows, thinner than a pixel at the scale: the sliver is no row
// to paint (a paint of no pixels is no job the renderer takes), and the page shows painted.
TEST_F(WebViewDrawBoundTest, APageEndingInASliverThinnerThanAPixelShowsPainted) {
    const std::string laidOutFile = kqx::testing::sandboxHome() + "/laid-out.bin";
    const std::string tileFile = kqx::testing::sandboxHome() + "/tile.bin";
    std::ofstream(laidOutFile, std::ios::binary)
        << kqx::testing::laidOutAnswer(WebView::kTileHeight + 1e-7, "正文");
    std::ofstream(tileFile, std::ios::binary)
        << tileAnswer(ui::Rect::make(0, 0, 375, WebView::kTileHeight), 2, 750, int(2 * WebView::kTileHeight));
    files["/text.html"] = "<p>正文</p>";
    kqx::testing::RendererProgram program(kqx::testing::MisbehavingRenderers::laysOutThen(
        laidOutFile, "cat '" + tileFile + "' >&3\nexec cat <&3 >/dev/null\n"));
    freshView();
    web->loadRequest(address("/text.html"));
    ASSERT_TRUE(waitFor([&] { return kqx::testing::settled(*web) || shownAsText(); }));
    EXPECT_FALSE(shownAsText());
    EXPECT_EQ(web->paintsSent(), 1u);
    const auto frame = ui::renderToImage(*window, 2);
    ASSERT_TRUE(frame);
    EXPECT_GT(frame->pixelColor(100, 100).green, 0.9) << "the tile's green";
}

// Large pictures shown small: the paint makes their reduced copies as it goes, and the tile that
// comes shows every one of them, with no scroll and nothing more arriving.
TEST_F(WebViewDrawBoundTest, PicturesShownSmallAreAllInTheirFirstPaint) {
    constexpr int kPictures = 8;
    std::string html = "<body style='margin:0'>";
    for (int i = 0; i < kPictures; ++i) {
        const std::string path = "/" + std::to_string(i) + ".png";
        files[path] = *ui::Image::withColor(ui::Color::rgb(0.2, 0.1 * i, 0.8), {1000, 1000})->pngData();
        html += "<img src='" + path + "' width=40 height=40>";
    }
    files["/pictures.html"] = html;
    open(address("/pictures.html"));
    ASSERT_TRUE(web->shownPage());
    const auto frame = ui::renderToImage(*window, 2);
    ASSERT_TRUE(frame);
    for (int i = 0; i < kPictures; ++i) {
        SCOPED_TRACE(i);
        const ui::Color c = frame->pixelColor(i * 80 + 40, 40);
        EXPECT_GT(c.blue, 0.7);
        EXPECT_NEAR(c.green, 0.1 * i, 0.05);
    }
}

// A picture over 1,030 pixels wide tiled a sixty-fourth of a point wide (which cairo cannot take
// on that axis at scale 2): the picture is drawn as its colour, and the rest of the page after it
// is painted.
TEST_F(WebViewDrawBoundTest, ASliverOfAWidePictureLeavesTheRestOfThePagePainted) {
    files["/wide.png"] = *ui::Image::withColor(ui::Color::rgb(0.1, 0.3, 0.9), {1100, 20})->pngData();
    files["/sliver.html"] =
        "<body style='margin:0'><div style='height:300px;background:url(wide.png) repeat-y;"
        "background-size:0.015625px 20px'></div><div style='margin-left:100px;width:50px;height:50px;"
        "background:rgb(0,200,0)'></div></body>";
    open(address("/sliver.html"));
    ASSERT_TRUE(web->shownPage());
    const auto frame = ui::renderToImage(*window, 2);
    ASSERT_TRUE(frame);
    const ui::Color square = frame->pixelColor(250, 650);
    EXPECT_GT(square.green, 0.7);
    EXPECT_LT(square.red, 0.1);
}

}  // namespace
