// Pages a hostile peer sends as a link, opened by the web view: each is laid out in the page
// renderer, never on the app's main thread, and the app goes on whatever the renderer does.
#include <signal.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Queue.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "sandbox/BackendServer.h"
#include "tests/platform/ui/HostileJpeg.h"
#include "tests/platform/ui/PageRendererTesting.h"
#include "tests/support/GreyJpeg.h"
#include "tests/support/TestEnvironment.h"

namespace {

using kqx::testing::waitFor;
using ui::WebView;

std::string copiesOf(const std::string& text, size_t times) {
    std::string out;
    out.reserve(text.size() * times);
    for (size_t i = 0; i < times; ++i) out += text;
    return out;
}

class LoadRecorder : public ui::WebViewDelegate {
  public:
    void webViewDidFinishLoad(WebView&) override { calls.push_back("finish"); }
    void didFailLoadWithError(WebView&, const ui::WebViewError& error) override {
        calls.push_back("fail " + std::to_string(error.code));
    }
    std::vector<std::string> calls;
};

// Counts the turns of the main thread's loop that find a job out with the page's renderer: a
// task that posts itself again while the view loads or renders. Whenever a job goes out, this
// task waits in the queue, so it runs before the answer can: at least one turn per job when
// the main thread is free meanwhile, none when the job's work held it.
class MainThreadTurns {
  public:
    explicit MainThreadTurns(const std::shared_ptr<WebView>& web) : web_(web) {}
    ~MainThreadTurns() { *alive_ = false; }
    void start() {
        whileRendering = 0;
        post();
    }
    size_t whileRendering = 0;

  private:
    void post() {
        std::weak_ptr<bool> alive = alive_;
        base::mainQueue().async([this, alive] {
            if (!alive.lock()) return;
            if (web_->isRendering()) ++whileRendering;
            if (web_->isLoading() || web_->isRendering()) post();
        });
    }
    const std::shared_ptr<WebView>& web_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Pages of a loopback server by path, a web view filling a key window.
class WebViewHostilePageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        server.handlePage("/", [this](const std::string& path) -> sandbox::RawAnswer {
            auto found = files.find(path);
            if (found == files.end()) return {404, "not found", "text/plain", {}};
            const bool sheet = path.size() > 4 && path.substr(path.size() - 4) == ".css";
            const bool jpeg = path.size() > 4 && path.substr(path.size() - 4) == ".jpg";
            return {200,
                    found->second,
                    sheet  ? "text/css"
                    : jpeg ? "image/jpeg"
                           : "text/html; charset=utf-8",
                    {}};
        });
        ASSERT_GT(server.start(), 0);
        window->makeKeyAndVisible();
        showView();
    }
    // A view of its own, which starts renderers of its own.
    void showView() {
        if (web) web->removeFromSuperview();
        web = std::make_shared<WebView>(ui::Rect::make(0, 0, 375, 667));
        window->addSubview(web);
        web->setLoader(WebView::httpLoader());
        web->setDelegate(recorder);
    }
    std::string address(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(server.port()) + path;
    }
    // Loads path until the load ends, the main thread's turns counted.
    void open(const std::string& path) {
        recorder->calls.clear();
        web->loadRequest(address(path));
        turns.start();
        ASSERT_TRUE(waitFor([&] { return !web->isLoading(); },
                            limits.deadlineSeconds + kqx::testing::kCrossThreadLimit));
        web->layoutIfNeeded();
    }
    // A page shown: laid out, or as its text.
    bool shown() const {
        return web->shownPage() || std::dynamic_pointer_cast<ui::Label>(web->pageView()) != nullptr;
    }

    std::map<std::string, std::string> files;
    sandbox::BackendServer server{sandbox::BackendServer::Options{}};
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Rect::make(0, 0, 375, 667));
    std::shared_ptr<WebView> web;
    std::shared_ptr<LoadRecorder> recorder = std::make_shared<LoadRecorder>();
    MainThreadTurns turns{web};
    ui::PageRendererLimits limits;
};

// Each page walked round the bounds of the layout in its own way: through the renderer it ends
// as a page or as its text, the main thread turning meanwhile, and the next page still loads.
TEST_F(WebViewHostilePageTest, EveryHostilePageEndsShownWhileTheMainThreadTurns) {
    std::string attributes = "<p";
    for (int i = 0; i < 50'000; ++i) attributes += " a" + std::to_string(i) + "=1";
    std::string rules;
    for (int i = 0; i < 100'000; ++i) rules += ".c" + std::to_string(i) + "{color:red}";
    std::string families;
    for (int i = 0; i < 40'000; ++i) families += (i ? ",f" : "f") + std::to_string(i);
    files = {
        {"/table-rows.html", "<style>div{display:table-row}</style>" + copiesOf("<div>", 253) + "x"},
        {"/table-row-groups.html",
         "<style>div{display:table-row-group}</style>" + copiesOf("<div>", 253) + "x"},
        {"/itself.html", "<link rel='stylesheet' href='itself.css'><p>自己</p>"},
        {"/itself.css", "@import \"itself.css\"; p { color: red }"},
        {"/cycle.html", "<link rel='stylesheet' href='a.css'><p>互相</p>"},
        {"/a.css", "@import 'b.css';"},
        {"/b.css", "@import 'a.css';"},
        {"/attributes.html", attributes + ">属性</p>"},
        {"/items.html",
         "<link rel='stylesheet' href='rules.css'><ul>" + copiesOf("<li>项</li>", 5000) + "</ul>"},
        {"/rules.css", rules},
        {"/huge-sheet.html", "<link rel='stylesheet' href='huge.css'><p>大</p>"},
        {"/huge.css", copiesOf("p{color:red}", 16 * 1024 * 1024 / 12)},
        {"/families.html", "<p style=\"font-family:" + families + "\">字体</p>"},
        {"/comments.html", "<link rel='stylesheet' href='comments.css'><p>注释</p>"},
        {"/comments.css", copiesOf("/**/", 256 * 1024) + "p{color:red}"},
        {"/style-comments.html", "<style>" + copiesOf("/**/", 240 * 1024) + "</style><p>注释</p>"},
        {"/after.html", "<p>之后</p>"},
    };
    // Pages that run on are killed at their deadline.
    limits.deadlineSeconds = ui::kSanitizedBuild ? 4 : 2;
    web->setRendererLimits(limits);
    const char* pages[] = {"/table-rows.html",    "/table-row-groups.html", "/itself.html",
                           "/cycle.html",         "/attributes.html",       "/items.html",
                           "/huge-sheet.html",    "/families.html",         "/comments.html",
                           "/style-comments.html"};
    for (const char* page : pages) {
        SCOPED_TRACE(page);
        open(page);
        EXPECT_EQ(recorder->calls, std::vector<std::string>{"finish"});
        EXPECT_TRUE(shown());
        EXPECT_GE(turns.whileRendering, 1u) << "the page's work held the main thread";
        open("/after.html");
        ASSERT_TRUE(web->shownPage());
        EXPECT_EQ(web->pageText(), "之后");
    }
}

// A page that allocates without end: its renderer is killed at the cap, the app goes on.
TEST_F(WebViewHostilePageTest, APagePastTheMemoryCapShowsAsTextAndTheNextPageLoads) {
    files = {{"/words.html", "<title>词</title>" + kqx::testing::generatedWordsPage() + "<p>正文</p>"},
             {"/after.html", "<p>之后</p>"}};
    limits.memoryCapBytes = size_t(ui::kSanitizedBuild ? 400 : 300) << 20;
    limits.deadlineSeconds = 600;
    web->setRendererLimits(limits);
    open("/words.html");
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"finish"});
    EXPECT_FALSE(web->shownPage());
    EXPECT_EQ(web->pageText(), "词\n正文");
    EXPECT_GE(turns.whileRendering, 1u);
    open("/after.html");
    ASSERT_TRUE(web->shownPage());
    EXPECT_EQ(web->pageText(), "之后");
}

// A page that is a picture is decoded off the main thread: a photo shows; one of 10,000 scans,
// which the decoder refuses, ends its load (shown as text, or failed) while the main thread
// turns.
TEST_F(WebViewHostilePageTest, APictureOpenedAsAPageIsDecodedWhileTheMainThreadTurns) {
    struct Case {
        const char* name;
        std::string picture;
        bool shows;
    } cases[] = {
        {"a photo", kqx::testing::greyJpeg(3000, 2000), true},
        {"a JPEG of 10,000 scans", kqx::testing::progressiveJpeg(512, 512, 1, 10'000), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        showView();
        recorder->calls.clear();
        files = {{"/photo.jpg", c.picture}};
        size_t turnsWhileDecoding = 0;
        bool decoding = true;
        std::function<void()> count = [&] {
            if (!decoding) return;
            if (web->isLoading() && !web->pageView()) ++turnsWhileDecoding;
            base::mainQueue().async(count);
        };
        web->loadRequest(address("/photo.jpg"));
        base::mainQueue().async(count);
        ASSERT_TRUE(waitFor([&] { return !web->isLoading(); }));
        decoding = false;
        waitFor([] { return false; }, 0);
        EXPECT_GE(turnsWhileDecoding, 1u);
        ASSERT_EQ(recorder->calls.size(), 1u);
        if (c.shows) {
            EXPECT_EQ(recorder->calls, std::vector<std::string>{"finish"});
            EXPECT_TRUE(web->shownPage()) << "decoded and painted in the renderer";
        } else {
            EXPECT_TRUE(recorder->calls[0] == "finish" ||
                        recorder->calls[0] == "fail " + std::to_string(ui::WebViewError::kCannotShowPage))
                << recorder->calls[0];
            EXPECT_FALSE(std::dynamic_pointer_cast<ui::ImageView>(web->pageView()));
        }
    }
}

// A renderer that is killed, answers garbage or never answers costs its page only: before the
// load finished the page shows as its text and the load finishes, or fails when it has none;
// the next page gets a fresh renderer and loads.
TEST_F(WebViewHostilePageTest, AMisbehavingRendererLeavesThePageAsTextAndTheNextPageLoads) {
    using Renderers = kqx::testing::MisbehavingRenderers;
    files = {{"/text.html", "<p>正文</p>"}, {"/empty.html", "<div></div>"}, {"/after.html", "<p>之后</p>"}};
    // The silent one is killed at this; a real renderer starting on a loaded machine takes longer.
    ui::PageRendererLimits shortened;
    shortened.deadlineSeconds = 1;
    shortened.endGraceSeconds = 0.5;
    struct Case {
        const char* name;
        std::string program;
    } cases[] = {
        {"killed in its job", Renderers::dying()},
        {"answering garbage", Renderers::garbage()},
        {"never answering", Renderers::silent()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        showView();
        {
            kqx::testing::RendererProgram program(c.program);
            web->setRendererLimits(shortened);
            open("/text.html");
            EXPECT_EQ(recorder->calls, std::vector<std::string>{"finish"});
            EXPECT_EQ(web->pageText(), "正文");
            ASSERT_TRUE(std::dynamic_pointer_cast<ui::Label>(web->pageView()));
            open("/empty.html");
            EXPECT_EQ(recorder->calls,
                      std::vector<std::string>{"fail " + std::to_string(ui::WebViewError::kCannotShowPage)});
        }
        web->setRendererLimits(limits);
        open("/after.html");
        EXPECT_EQ(recorder->calls, std::vector<std::string>{"finish"});
        ASSERT_TRUE(web->shownPage());
        EXPECT_EQ(web->pageText(), "之后");
    }
}

// After the load finished, a renderer killed during a new layout leaves the page as text and
// the delegate hears nothing more.
TEST_F(WebViewHostilePageTest, ARendererKilledInALaterLayoutLeavesThePageAsText) {
    files = {{"/text.html", "<p>正文</p>"}};
    const std::string pidFile = kqx::testing::sandboxHome() + "/renderer.pid";
    {
        kqx::testing::RendererProgram program(
            kqx::testing::MisbehavingRenderers::telling(ui::PageRenderer::programPath(), pidFile));
        open("/text.html");
    }
    ASSERT_TRUE(web->shownPage());
    const auto pid = kqx::testing::toldPid(pidFile);
    ASSERT_TRUE(pid);
    ASSERT_EQ(kill(*pid, SIGKILL), 0);
    recorder->calls.clear();
    web->setFrame(ui::Rect::make(0, 0, 320, 667));
    web->layoutIfNeeded();
    ASSERT_TRUE(waitFor([&] { return std::dynamic_pointer_cast<ui::Label>(web->pageView()) != nullptr; }));
    EXPECT_EQ(web->pageText(), "正文");
    EXPECT_FALSE(web->shownPage());
    EXPECT_TRUE(recorder->calls.empty());
}

// A renderer that has used its share of processor time lays out no more: the next layout, after
// the load, goes to a fresh one, which is given the whole page again. A page that wears out
// renderer after renderer is as costly as one past its deadline: after a few it shows as text.
TEST_F(WebViewHostilePageTest, AWornRendererGivesTheNextLayoutToAFreshOne) {
    files = {{"/text.html", "<p>正文</p>"}};
    const std::string pidFile = kqx::testing::sandboxHome() + "/renderer.pid";
    kqx::testing::RendererProgram program(
        kqx::testing::MisbehavingRenderers::telling(ui::PageRenderer::programPath(), pidFile));
    // Starting alone uses more than this.
    limits.retireAfterCpuSeconds = 0.001;
    web->setRendererLimits(limits);
    open("/text.html");
    ASSERT_TRUE(web->shownPage());
    const auto first = kqx::testing::toldPid(pidFile);
    ASSERT_TRUE(first);
    recorder->calls.clear();
    // The renderers started from now on are not worn at once.
    web->setRendererLimits({});
    web->setFrame(ui::Rect::make(0, 0, 320, 667));
    web->layoutIfNeeded();
    ASSERT_TRUE(waitFor([&] {
        const auto now = kqx::testing::toldPid(pidFile);
        return now && *now != *first && !web->isRendering() && web->isPainted();
    }));
    ASSERT_TRUE(web->shownPage());
    EXPECT_EQ(web->pageText(), "正文");
    EXPECT_TRUE(recorder->calls.empty());

    // Every renderer worn at once: the fresh ones given the page run out, and it shows as text.
    showView();
    web->setRendererLimits(limits);
    open("/text.html");
    ASSERT_TRUE(waitFor([&] { return std::dynamic_pointer_cast<ui::Label>(web->pageView()) != nullptr; }));
    EXPECT_EQ(web->pageText(), "正文");
    EXPECT_TRUE(web->isPainted());
    EXPECT_FALSE(web->isRendering());
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"finish"});
}

}  // namespace
