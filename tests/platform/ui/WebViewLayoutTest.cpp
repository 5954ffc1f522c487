/*
 * Loads pages over loopback HTTP into a web view and checks where their text, pictures, markers
 * and table cells land, how scrolling and taps behave, and when a page falls back to plain text.
 * The view paints the page while the fixture lays the same body out again in-process; the boxes of
 * that display list tell a test which pixels of a window shot to examine. A test calls load(),
 * then settlePictures() if it needs the pictures, and reads the list through shown(). The tests of
 * pages that end as text wait for the load themselves, since load() demands a laid-out page.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Label.h"
#include "platform/ui/Render.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "platform/ui/page-engine/HtmlDocument.h"
#include "platform/ui/testing/Driver.h"
#include "sandbox/BackendServer.h"
#include "sandbox/DemoBackend.h"
#include "tests/platform/net/LoopbackServer.h"
#include "tests/platform/ui/page-engine/PageInProcess.h"
#include "tests/support/InkTesting.h"
#include "tests/support/TestEnvironment.h"

namespace {

using kqx::testing::isInk;
using kqx::testing::nearRgb;
using kqx::testing::waitFor;
using ui::Color;
using ui::HtmlDocument;
using ui::Point;
using ui::Rect;
using ui::WebView;

// Keeps the delegate's calls as strings in the order they came, so that one comparison checks
// which calls were made, with what address or error code, and in what sequence.
class LinkRecorder : public ui::WebViewDelegate {
  public:
    bool shouldStartLoadWithRequest(WebView&, const std::string& url) override {
        calls.push_back("should " + url);
        // Agrees to whatever is asked, so a link that stays closed in a test was refused by the
        // view, not by its delegate.
        return true;
    }
    void webViewDidStartLoad(WebView&) override { calls.push_back("start"); }
    void webViewDidFinishLoad(WebView&) override { calls.push_back("finish"); }
    void didFailLoadWithError(WebView&, const ui::WebViewError& error) override {
        calls.push_back("fail " + std::to_string(error.code));
    }
    std::vector<std::string> calls;
};

// Whether any pixel of the image inside rect satisfies test.
template <typename Test>
bool anyPixel(const ui::Image& image, const Rect& rect, Test test) {
    // Clamped to the image, so a rect wholly outside it gives an empty loop and false. Edges are
    // truncated and the far one is left out: minY 10.6 and maxY 20.4 cover rows 10 to 19. The rect
    // is taken as pixels, which fits page boxes because the shots are rendered at scale 1.
    for (int y = std::max(0, int(rect.minY())); y < std::min(image.pixelHeight(), int(rect.maxY())); ++y)
        for (int x = std::max(0, int(rect.minX())); x < std::min(image.pixelWidth(), int(rect.maxX())); ++x)
            if (test(image.pixelColor(x, y))) return true;
    return false;
}

// Where a text of the page shows: each place the runs spell it one after the other (blanks
// apart), with the font of its first run.
struct TextBox {
    Rect frame;
    int fontSize = 0;
    int fontWeight = 0;
};
// A match has to start at the start of a run and end at the end of one, with lengths compared in
// UTF-8 bytes. For "abcd" in the runs "ab", " ", "cd", the blank adds neither text nor box, the
// frame unites the two others, and the search resumes at the fourth run.
std::vector<TextBox> textBoxes(const ui::PageDisplayList& page, const std::string& text) {
    std::vector<TextBox> found;
    const auto& runs = page.runs;
    for (size_t first = 0; first < runs.size(); ++first) {
        std::string spelt;
        Rect frame;
        size_t next = first;
        for (; next < runs.size() && spelt.size() < text.size(); ++next) {
            if (runs[next].text.find_first_not_of(" ") == std::string::npos) continue;
            spelt += runs[next].text;
            frame = frame.united(runs[next].box);
        }
        // The joined runs may differ or overshoot the text; the search then starts again one run
        // further on.
        if (spelt != text) continue;
        found.push_back({frame, runs[first].size, runs[first].weight});
        // The loop's own increment moves on to the first run not yet used, so two matches never
        // share a run.
        first = next - 1;
    }
    return found;
}

// The clip boxes of the backgrounds that carry a picture, in the order of the page's items. A
// picture that has no room in the layout yet gives no box, which the unsized-picture test relies
// on.
std::vector<Rect> pictureBoxes(const ui::PageDisplayList& page) {
    std::vector<Rect> boxes;
    for (const auto& item : page.items)
        if (item.kind == ui::PageItem::Kind::kBackground && !page.backgrounds[item.index].picture.empty())
            boxes.push_back(page.backgrounds[item.index].clip);
    return boxes;
}

// The sandbox's demo backend (its help, site and agreement pages) on a free loopback port, a
// few pages of the test's own beside them, and a web view filling a key window.
class WebViewLayoutTest : public ::testing::Test {
  protected:
    // The handlers are in place before the server starts, and the port is asked for afterwards:
    // page() builds its addresses from it, so it is of use only once start() has succeeded.
    void SetUp() override {
        ASSERT_TRUE(demo.load());
        demo.install(server);
        server.handlePage("/test/", [this](const std::string& path) -> sandbox::RawAnswer {
            // The request stays unanswered while the gate is closed, which keeps the picture's
            // download in flight for as long as the test looks at the page. Once the gate opens,
            // the answer is a 404, so this picture never arrives.
            if (path == "/test/held.png") {
                held.wait();
                return {404, "", "text/plain", {}};
            }
            auto found = testPages.find(path);
            if (found == testPages.end()) return {404, "not found", "text/plain", {}};
            return {200, found->second, "text/html; charset=utf-8", {}};
        });
        ASSERT_GT(server.start(), 0);
        window->makeKeyAndVisible();
        window->addSubview(web);
        web->setLoader(WebView::httpLoader());
        web->setDelegate(recorder);
    }

    std::string home(const std::string& path) const { return server.root(sandbox::Service::Home) + path; }
    std::string page(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(server.port()) + path;
    }

    // Waits for the page's own load, layout and paint but not for its pictures, so a page with a
    // held picture gets through. The list is laid out without pictures for the same reason: it
    // doesn't depend on whether one happened to arrive in time.
    void load(const std::string& url) {
        web->loadRequest(url);
        ASSERT_TRUE(waitFor([&] { return !web->isLoading() && !web->isRendering() && web->isPainted(); }));
        ASSERT_TRUE(web->shownPage()) << url;
        web->layoutIfNeeded();
        list_ = laidOutInProcess(false);
    }
    // Waits for the page's pictures, the layout they asked for and the paints that follow.
    void settlePictures() {
        ASSERT_TRUE(waitFor([&] { return kqx::testing::settled(*web); }));
        web->layoutIfNeeded();
        // Replaces the list from load(): boxes copied out earlier describe the layout without
        // pictures, and references obtained through shown() must not be kept across this call.
        list_ = laidOutInProcess(true);
    }
    // The page shown laid out in-process as the renderer lays it out (its sheets, then its
    // pictures): where its text, pictures and markers are, which the view's pixels must show.
    std::shared_ptr<const ui::PageDisplayList> laidOutInProcess(bool withPictures) {
        // Uses the view's present body, address and size, so a list made before any of these
        // changed no longer matches the pixels.
        return kqx::testing::PageInProcess(web->pageBody(), web->currentURL(), web->bounds().size,
                                           withPictures)
            .list();
    }
    const ui::PageDisplayList& shown() const { return *list_; }
    // Starts as an empty list, so that shown() has something to refer to before the first load.
    std::shared_ptr<const ui::PageDisplayList> list_ = std::make_shared<ui::PageDisplayList>();

    // The test's own pages, by path (set before SetUp's server starts).
    std::map<std::string, std::string> testPages = {
        {"/test/links.html",
         "<html><body><p><a id='web' href='/test/next.html'>下一页</a></p>"
         "<p><a id='script' href='javascript:alert(1)'>运行脚本</a></p>"
         "<p><a id='file' href='file:///etc/passwd'>本地文件</a></p>"
         "<p id='plain'>没有链接的一段文字</p></body></html>"},
        {"/test/next.html", "<html><head><title>下一页</title></head><body><p>到了</p></body></html>"},
        {"/test/unsized-picture.html",
         "<html><body><img src='/home/api/Images/hot-1.png'><p>图片下面</p></body></html>"},
        {"/test/held-picture.html",
         "<html><body><h1>等图片</h1><img src='/test/held.png' width='100' "
         "height='50'><p>文字先到</p></body></html>"},
        {"/test/deep.html", std::string(300, ' ') +
                                [] {
                                    // 300 elements inside one another, none closed: the depth
                                    // alone takes the page past the limits. The blanks in front
                                    // must not turn up in the text that the test compares exactly.
                                    std::string deep;
                                    for (int i = 0; i < 300; ++i) deep += "<div>";
                                    return deep + "太深的页面";
                                }()},
        // Few elements, but each table lays its cells out three times: too long to lay out.
        {"/test/nested-tables.html",
         [] {
             // With three passes at each of 15 levels the innermost cell would be laid out 3^15
             // times, about 14.3 million, although the document has few elements and is built
             // without trouble.
             std::string nested;
             for (int i = 0; i < 15; ++i) nested += "<table><tr><td>";
             return nested + "套得太深的表格";
         }()},
    };
    sandbox::BackendServer server{sandbox::BackendServer::Options{}};
    sandbox::DemoBackend demo{kqx::testing::demoDataFolder()};
    // Opened before the server stops, so that a held picture never holds the test's end.
    nettest::Gate held;
    // Members are destroyed in reverse order, so this one, declared after the server and the gate,
    // goes before both: a handler still waiting in the gate is let go while the gate and the
    // server exist.
    nettest::Gate::OpenOnExit openHeld{held};
    // The window and the view share origin and size, so until the page scrolls a box in page
    // coordinates is also the place to tap and the place to look in a window shot.
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(Rect::make(0, 0, 375, 667));
    std::shared_ptr<WebView> web = std::make_shared<WebView>(Rect::make(0, 0, 375, 667));
    std::shared_ptr<LinkRecorder> recorder = std::make_shared<LinkRecorder>();
    ui::testing::Driver driver;
};

TEST_F(WebViewLayoutTest, AHelpPageShowsItsHeadingListPictureAndTableLaidOut) {
    load(home("/api/Help/account.html"));
    // Has to come before the shot: load() alone may return before the picture is drawn, and its
    // list is laid out without the pictures.
    settlePictures();
    const auto shot = ui::renderToImage(*window, 1);

    // The heading: larger and bolder than the body, in the shared style sheet's colour.
    const auto heading = textBoxes(shown(), "如何注册与登录");
    // Just the paragraph's opening words: they are found because a run ends right after them.
    const auto paragraph = textBoxes(shown(), "在入口页");
    ASSERT_EQ(heading.size(), 1u);
    ASSERT_EQ(paragraph.size(), 1u);
    EXPECT_GT(heading[0].fontSize, paragraph[0].fontSize);
    EXPECT_GT(heading[0].fontWeight, paragraph[0].fontWeight);
    // One pixel near the colour is enough, as the smoothed edges of the glyphs blend it with the
    // background.
    EXPECT_TRUE(
        anyPixel(*shot, heading[0].frame, [](const Color& c) { return nearRgb(c, 0x8a, 0x5a, 0x00, 40); }));

    // The picture: where the page puts it, at the page's size, drawn once it has arrived.
    const auto pictures = pictureBoxes(shown());
    ASSERT_EQ(pictures.size(), 1u);
    ASSERT_EQ(shown().pictures.size(), 1u);
    EXPECT_TRUE(shown().pictures[0].sized) << "its size is in the page";
    EXPECT_EQ(pictures[0].size.width, 343);
    EXPECT_EQ(pictures[0].size.height, 190);
    EXPECT_GE(pictures[0].minY(), heading[0].frame.maxY());
    EXPECT_LE(pictures[0].maxY(), paragraph[0].frame.minY());
    // The middle of the box is sampled, away from its edges; page coordinates serve as pixels here
    // because nothing has scrolled and the scale is 1.
    const Color middle = shot->pixelColor(int(pictures[0].midX()), int(pictures[0].midY()));
    EXPECT_GT(middle.blue, middle.green) << "the picture's purple";

    // The list: each item has its marker to its left.
    const std::string items[] = {"选择身份：", "填写手机号码", "设置6-16位包含数字和字母的密码"};
    ASSERT_EQ(shown().markers.size(), 3u);
    // Markers come in the order of the items, so marker i belongs to item i; the count checked
    // above keeps the index in range.
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(items[i]);
        // The first paragraph says the same: the item is the text's last place.
        const auto item = textBoxes(shown(), items[i]);
        ASSERT_FALSE(item.empty());
        const Rect& marker = shown().markers[i].box;
        EXPECT_LT(marker.maxX(), item.back().frame.minX());
        // These two checks together say that the marker and the item's text overlap in height,
        // without asking for equal tops: a marker from 104 to 110 fits a text from 100 to 120.
        EXPECT_GT(marker.maxY(), item.back().frame.minY());
        EXPECT_LT(marker.minY(), item.back().frame.maxY());
        EXPECT_TRUE(anyPixel(*shot, marker, isInk));
    }

    // The table: two columns, rows one under the other.
    const std::pair<const char*, const char*> rows[] = {
        {"手机号码", "密码"}, {"用户编号", "密码"}, {"忘记密码", "手机验证码"}};
    // The bottom of the row found last. The next row has to start at or below it, which proves the
    // order of the rows and keeps a search from taking a line higher up the page.
    double above = 0;
    for (const auto& [left, right] : rows) {
        SCOPED_TRACE(left);
        // The texts stand elsewhere in the page too: the cells are the two on one line.
        std::optional<Rect> row;
        // Tries each place of the left text with each place of the right one and keeps the first
        // pair that shares a top edge, with the right text beginning where the left one ends or
        // further on.
        for (const auto& l : textBoxes(shown(), left))
            for (const auto& r : textBoxes(shown(), right))
                if (!row && l.frame.minY() == r.frame.minY() && r.frame.minX() >= l.frame.maxX() &&
                    l.frame.minY() >= above)
                    row = l.frame;
        ASSERT_TRUE(row);
        above = row->maxY();
    }
    // The page's text puts a line break after the heading and a blank between the cells of a row.
    EXPECT_NE(web->pageText().find("如何注册与登录\n"), std::string::npos);
    EXPECT_NE(web->pageText().find("手机号码 密码"), std::string::npos);
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.title"), "如何注册与登录");
}

TEST_F(WebViewLayoutTest, ALongPageScrollsToItsEnd) {
    load(home("/services.html"));
    const auto scroll = web->scrollView();
    // The last paragraph's first words.
    const auto lastParagraph = textBoxes(shown(), "如有疑");
    ASSERT_EQ(lastParagraph.size(), 1u);
    const Rect last = lastParagraph[0].frame;
    // More than two views high, over 1,334 points, so the end can't be in sight without scrolling.
    ASSERT_GT(scroll->contentSize().height, 2 * web->bounds().height());
    // The height the view got from its renderer and the one laid out in-process agree; if they
    // didn't, the boxes used below would point at the wrong pixels.
    EXPECT_EQ(scroll->contentSize().height, shown().height);
    // Stops within half a point of the end, or after 40 steps, so a view that no longer moves
    // fails the check below instead of looping for ever.
    for (int i = 0; i < 40 && scroll->contentOffset().y < scroll->maxContentOffset().y - 0.5; ++i)
        ASSERT_TRUE(driver.scroll(scroll, 300));
    const double top = scroll->contentOffset().y;
    EXPECT_NEAR(top, scroll->maxContentOffset().y, 0.5);
    EXPECT_GE(last.minY(), top);
    EXPECT_LE(last.maxY(), top + web->bounds().height());
    // Scrolling brings new parts of the page into view, and the shot has to wait until they are
    // painted.
    ASSERT_TRUE(waitFor([&] { return web->isPainted(); }));
    const auto shot = ui::renderToImage(*window, 1);
    // Takes the box from page to window coordinates: with the page scrolled by 1,000, a text at
    // 1,500 shows at 500.
    EXPECT_TRUE(anyPixel(*shot, last.offsetBy(0, -top), isInk)) << "the last paragraph shows";
}

TEST_F(WebViewLayoutTest, ATappedLinkAsksTheDelegateAndOnlyWebAddressesOpen) {
    struct Case {
        const char* text;
        std::string asked;  // "" when the delegate hears nothing
        bool opens;
    } cases[] = {
        {"下一页", page("/test/next.html"), true},
        {"运行脚本", "javascript:alert(1)", false},
        {"本地文件", "file:///etc/passwd", false},
        {"没有链接的一段文字", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Loaded afresh for each case, since the first tap leaves the page for another. The load
        // makes delegate calls of its own, so the record is cleared after it and before the tap.
        load(page("/test/links.html"));
        recorder->calls.clear();
        const auto target = textBoxes(shown(), c.text);
        ASSERT_EQ(target.size(), 1u);
        // Near the start of the text rather than its middle: ten points in from the left edge, at
        // half its height.
        const Point center{target[0].frame.minX() + 10, target[0].frame.midY()};
        if (!c.asked.empty()) {
            // Its link's box holds it, under its resolved address.
            ASSERT_EQ(std::count_if(shown().links.begin(), shown().links.end(),
                                    [&](const ui::PageLink& link) {
                                        return link.address == c.asked && link.box.contains(center);
                                    }),
                      1);
        }
        ASSERT_TRUE(driver.tapAt(center));
        if (c.opens) {
            // Relies on the tap having started the load by the time it returns; otherwise the wait
            // would end at once and the record below would be short.
            ASSERT_TRUE(waitFor([&] { return !web->isLoading() && !web->isRendering(); }));
            EXPECT_EQ(recorder->calls, (std::vector<std::string>{"should " + c.asked, "start", "finish"}));
            EXPECT_EQ(web->currentURL(), c.asked);
            EXPECT_EQ(web->pageText(), "到了");
            continue;
        }
        // The delegate is asked about script and file addresses too and agrees, yet no "start"
        // follows: the view itself declines to open them. Plain text doesn't even lead to a
        // question.
        EXPECT_EQ(recorder->calls, c.asked.empty() ? std::vector<std::string>{}
                                                   : std::vector<std::string>{"should " + c.asked});
        EXPECT_FALSE(web->isLoading());
        EXPECT_EQ(web->currentURL(), page("/test/links.html"));
        EXPECT_NE(web->pageText().find("没有链接的一段文字"), std::string::npos);
    }
}

TEST_F(WebViewLayoutTest, APictureThatNeverAnswersLeavesThePageShownAtOnce) {
    load(page("/test/held-picture.html"));
    // The load counts as finished although the picture is still outstanding.
    EXPECT_EQ(recorder->calls.back(), "finish");
    EXPECT_EQ(web->pageText(), "等图片\n文字先到");
    // Once a handler waits in the gate, the request is known to have reached the server, so the
    // checks below run while the picture is truly pending.
    ASSERT_TRUE(waitFor([&] { return held.waiting() == 1; }));
    EXPECT_EQ(web->downloadsInFlight(), 1u);
    const auto picture = pictureBoxes(shown());
    // The page gives this picture's width and height, so its box is in the list before any data
    // has come.
    ASSERT_EQ(picture.size(), 1u);
    EXPECT_EQ(picture[0].size.width, 100);
    EXPECT_EQ(picture[0].size.height, 50);
    const auto shot = ui::renderToImage(*window, 1);
    const auto text = textBoxes(shown(), "文字先到");
    ASSERT_EQ(text.size(), 1u);
    EXPECT_TRUE(anyPixel(*shot, text[0].frame, isInk));
}

TEST_F(WebViewLayoutTest, APictureOfNoGivenSizeMakesRoomWhenItArrives) {
    load(page("/test/unsized-picture.html"));
    ASSERT_EQ(shown().pictures.size(), 1u);
    EXPECT_FALSE(shown().pictures[0].sized);
    // Read from the list laid out without pictures, so it holds even if the view has the picture
    // by now.
    EXPECT_TRUE(pictureBoxes(shown()).empty()) << "no room before it arrives";
    settlePictures();
    const auto picture = pictureBoxes(shown());
    ASSERT_EQ(picture.size(), 1u);
    EXPECT_EQ(picture[0].size.width, 220);
    EXPECT_EQ(picture[0].size.height, 158);
    const auto below = textBoxes(shown(), "图片下面");
    ASSERT_EQ(below.size(), 1u);
    EXPECT_GE(below[0].frame.minY(), picture[0].maxY());
    // The scrolled content and the page's own view must both have grown to the height of the
    // layout with the picture, or the end of the page would be cut off.
    EXPECT_EQ(web->scrollView()->contentSize().height, shown().height);
    EXPECT_EQ(web->pageView()->frame().size.height, shown().height);
}

TEST_F(WebViewLayoutTest, APageBeyondTheLimitsShowsItsText) {
    // Not through load(), which would fail here because no laid-out page is ever shown.
    web->loadRequest(page("/test/deep.html"));
    ASSERT_TRUE(waitFor([&] { return !web->isLoading(); }));
    web->layoutIfNeeded();
    EXPECT_FALSE(web->shownPage());
    auto label = std::dynamic_pointer_cast<ui::Label>(web->pageView());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "太深的页面");
    EXPECT_EQ(web->pageText(), "太深的页面");
    // Falling back to text is a finished load for the delegate, not a failed one.
    EXPECT_EQ(recorder->calls.back(), "finish");
}

TEST_F(WebViewLayoutTest, APageWhoseLayoutRunsPastItsBudgetShowsItsText) {
    // Building the document succeeds, so the fallback to text below comes from laying it out,
    // unlike the page that is nested too deep.
    ASSERT_TRUE(HtmlDocument::make(testPages["/test/nested-tables.html"], "http://example.com/"))
        << "within the limits: built";
    web->loadRequest(page("/test/nested-tables.html"));
    ASSERT_TRUE(waitFor([&] { return !web->isLoading(); }));
    web->layoutIfNeeded();
    EXPECT_FALSE(web->shownPage());
    auto label = std::dynamic_pointer_cast<ui::Label>(web->pageView());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "套得太深的表格");
    EXPECT_EQ(web->pageText(), "套得太深的表格");
    // The label has been given room, so the text is there to be seen and not merely set.
    EXPECT_GT(label->frame().size.height, 0);
    EXPECT_EQ(recorder->calls.back(), "finish");
}

}  // namespace
