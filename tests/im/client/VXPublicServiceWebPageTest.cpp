// The public-service web page, its script bridge and the consent page: against the sandbox's
// demo pages on loopback, the page side played by the bridge script's stand-in.
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include <nlohmann/json.hpp>

#include "im/client/VXIMClient.h"
#include "im/client/VXIMInternalClient.h"
#include "im/client/VXJSBridgePageScript.h"
#include "im/client/VXJSBridgeWebView.h"
#include "im/client/VXJSPublicServiceDisableHandler.h"
#include "im/client/VXJSPublicServiceEnableHandler.h"
#include "im/client/VXPublicServiceAuthorizationViewController.h"
#include "im/client/VXPublicServiceDataSource.h"
#include "im/client/VXPublicServiceWebViewController.h"
#include "im/client/VXUserInfo.h"
#include "im/client/VXUtilities.h"
#include "platform/base/Json.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"
#include "sandbox/AccountService.h"
#include "sandbox/BackendServer.h"
#include "sandbox/PublicServicePages.h"
#include "sandbox/QrCodePage.h"
#include "tests/im/client/FacadeServerFixture.h"
#include "tests/support/AllocatedBytes.h"
#include "tests/support/BlackPng.h"
#include "tests/support/SettingsOverride.h"
#include "tests/support/TestEnvironment.h"

namespace {

using Json = nlohmann::json;
using kqx::testing::waitFor;
using Page = VXJSBridgePageScript;

constexpr double kNothingMore = 0.3;  // real seconds a wait gives to something that must not come

// Records the bridge's calls.
class BridgeRecorder : public VXJSBridgeWebViewDelegate {
  public:
    bool shouldStartLoadWithRequest(ui::WebView&, const std::string& url) override {
        asked.push_back(url);
        return true;
    }
    void webViewDidReceiveJSNotificationWithDictionary(VXJSBridgeWebView&, const VXJSBridgeDictionary& dictionary,
                                                       const std::string& notificationId) override {
        calls.emplace_back(notificationId, dictionary);
    }
    std::vector<std::string> asked;
    std::vector<std::pair<std::string, VXJSBridgeDictionary>> calls;
};

// A data source whose answers the test gives; with asks, it also answers whether consent is
// needed. Its completions are kept until the test calls them.
class TestDataSource : public VXPublicServiceDataSource {
  public:
    void getCurrentUserDetailInfoWithCompletion(
        std::function<void(const std::shared_ptr<VXDetailUserInfo>&)> completion) override {
        ++detailRequests;
        if (holdDetails) {
            heldDetails = std::move(completion);
            return;
        }
        completion(details);
    }
    std::shared_ptr<VXDetailUserInfo> details;
    bool holdDetails = false;
    std::function<void(const std::shared_ptr<VXDetailUserInfo>&)> heldDetails;
    int detailRequests = 0;
};

class AskingDataSource : public TestDataSource, public VXPublicServiceAuthorizationDataSource {
  public:
    void isNeedAuthorizationForPublicServiceType(unsigned long type, const std::string& id, const std::string& name,
                                                 std::function<void(bool)> completion) override {
        questions.push_back(std::to_string(type) + "|" + id + "|" + name);
        completion(needed);
    }
    bool needed = true;
    std::vector<std::string> questions;
};

std::string bridgeUrl(const std::string& id) { return std::string(VXJSBridgeWebView::kNotificationPrefix) + id; }

// ---- The bridge view on its own

class VXJSBridgeWebViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        view->setDelegate(recorder);
        view->definePageFunction("VXJSBridge_getJsonStringForObjectWithId",
                                 [this](const std::vector<ui::ScriptArgument>& arguments) {
                                     evaluated.push_back(arguments);
                                     return pageJson;
                                 });
        view->definePageFunction("VXJSBridge_retResultForObjectWithId",
                                 [this](const std::vector<ui::ScriptArgument>& arguments) {
                                     answers.push_back(arguments);
                                     return std::string();
                                 });
    }
    std::shared_ptr<VXJSBridgeWebView> view = VXJSBridgeWebView::make();
    std::shared_ptr<BridgeRecorder> recorder = std::make_shared<BridgeRecorder>();
    std::string pageJson = R"({"task": {"value": "config", "type": "string"}})";
    std::vector<std::vector<ui::ScriptArgument>> evaluated;
    std::vector<std::vector<ui::ScriptArgument>> answers;
};

TEST_F(VXJSBridgeWebViewTest, ABridgeAddressIsDelegatedAndCancelledAndOtherAddressesAreAsked) {
    EXPECT_FALSE(view->shouldStartLoadWithRequest(*view, bridgeUrl("7")));
    ASSERT_EQ(evaluated.size(), 1u);
    EXPECT_EQ(evaluated[0], std::vector<ui::ScriptArgument>{7.0});
    ASSERT_EQ(recorder->calls.size(), 1u);
    EXPECT_EQ(recorder->calls[0].first, "7");
    EXPECT_EQ(std::get<std::string>(recorder->calls[0].second.at("task").value), "config");

    // An id that is not a number never reaches a script.
    for (const char* id : {"7);alert(1", "", "x", "7 ", "-1"}) {
        EXPECT_FALSE(view->shouldStartLoadWithRequest(*view, bridgeUrl(id))) << id;
    }
    EXPECT_EQ(evaluated.size(), 1u);
    EXPECT_EQ(recorder->calls.size(), 1u);

    EXPECT_TRUE(view->shouldStartLoadWithRequest(*view, "http://127.0.0.1/a.html"));
    EXPECT_EQ(recorder->asked, std::vector<std::string>{"http://127.0.0.1/a.html"});
    EXPECT_EQ(VXJSBridgeWebView::getJSNotificationId("vxjsbridge://PUBLIC_SERVICE?operationId=12=3"), "12=3");
    EXPECT_FALSE(VXJSBridgeWebView::getJSNotificationId("http://x/?operationId=1"));

    // Without a bridge delegate ordinary pages load; a plain web view delegate is ignored.
    auto bare = VXJSBridgeWebView::make();
    bare->setDelegate(std::make_shared<ui::WebViewDelegate>());
    EXPECT_FALSE(bare->bridgeDelegate());
    EXPECT_TRUE(bare->shouldStartLoadWithRequest(*bare, "http://127.0.0.1/a.html"));
    EXPECT_FALSE(bare->shouldStartLoadWithRequest(*bare, bridgeUrl("1")));
}

// Fault pinned: call arguments were parsed without a depth limit and nested arrays translated
// recursively, so a page nesting 5,000 arrays overflowed the stack. Arguments deeper than the
// JSON limit are read as none; arrays within it still translate.
TEST_F(VXJSBridgeWebViewTest, ArgumentsNestedBeyondTheJsonLimitAreRefused) {
    auto nested = [](int levels) {
        std::string text = R"({"type":"string","value":"x"})";
        for (int i = 0; i < levels; ++i) text = R"({"type":"array","value":{"obj0":)" + text + "}}";
        return R"({"task":{"type":"string","value":"config"},"list":)" + text + "}";
    };
    const struct {
        const char* what;
        int levels;
        bool read;
    } cases[] = {{"100 arrays", 100, true}, {"5,000 arrays", 5000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        recorder->calls.clear();
        pageJson = nested(c.levels);
        EXPECT_FALSE(view->shouldStartLoadWithRequest(*view, bridgeUrl("3")));
        ASSERT_EQ(recorder->calls.size(), 1u);
        if (!c.read) {
            EXPECT_TRUE(recorder->calls[0].second.empty());
            continue;
        }
        const VXJSBridgeValue* value = &recorder->calls[0].second.at("list");
        int depth = 0;
        while (const auto* list = std::get_if<VXJSBridgeValue::List>(&value->value)) {
            ASSERT_EQ(list->size(), 1u);
            value = &list->front();
            ++depth;
        }
        EXPECT_EQ(depth, c.levels);
        EXPECT_EQ(std::get<std::string>(value->value), "x");
    }
    // A value built in memory deeper than the limit translates only down to it.
    Json deep = {{"type", "string"}, {"value", "x"}};
    for (int i = 0; i < 5000; ++i) deep = Json{{"type", "array"}, {"value", {{"obj0", std::move(deep)}}}};
    const auto translated = VXJSBridgeWebView::translateObject(deep);
    ASSERT_TRUE(translated);
    int depth = 0;
    for (const VXJSBridgeValue* value = &*translated;
         const auto* list = std::get_if<VXJSBridgeValue::List>(&value->value); ++depth) {
        if (list->empty()) break;
        value = &list->front();
    }
    EXPECT_EQ(depth, base::kMaxJsonDepth);
}

TEST_F(VXJSBridgeWebViewTest, TypedValuesBecomeNativeValues) {
    const std::string png = sandbox::qrCodePng("x");
    const std::string image = VXUtilities::base64EncodedStringFrom(png);
    pageJson = R"({
        "s": {"value": "text", "type": "string"},
        "untyped": {"value": "plain"},
        "n": {"value": "2.5", "type": "number"},
        "b": {"value": "true", "type": "boolean"},
        "f": {"value": "0", "type": "boolean"},
        "img": {"value": ")" + image + R"(", "type": "image"},
        "badImg": {"value": "!!!!", "type": "image"},
        "notPng": {"value": "aGVsbG8=", "type": "image"},
        "list": {"value": {"obj1": {"value": "second", "type": "string"}, "obj0": {"value": "7", "type": "number"}},
                 "type": "array"},
        "odd": {"value": "x", "type": "date"}
    })";
    ASSERT_FALSE(view->shouldStartLoadWithRequest(*view, bridgeUrl("3")));
    ASSERT_EQ(recorder->calls.size(), 1u);
    const auto& got = recorder->calls[0].second;
    EXPECT_EQ(std::get<std::string>(got.at("s").value), "text");
    EXPECT_EQ(std::get<std::string>(got.at("untyped").value), "plain");
    EXPECT_EQ(std::get<double>(got.at("n").value), 2.5);
    EXPECT_TRUE(std::get<bool>(got.at("b").value));
    EXPECT_FALSE(std::get<bool>(got.at("f").value));
    auto picture = std::get<std::shared_ptr<const ui::Image>>(got.at("img").value);
    ASSERT_TRUE(picture);
    EXPECT_GT(picture->pixelWidth(), 0);
    const auto& list = std::get<VXJSBridgeValue::List>(got.at("list").value);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(std::get<double>(list[0].value), 7.0);
    EXPECT_EQ(std::get<std::string>(list[1].value), "second");
    for (const char* leftOut : {"badImg", "notPng", "odd"}) EXPECT_EQ(got.count(leftOut), 0u) << leftOut;
    EXPECT_EQ(got.size(), 7u);

    // Arguments that are not a JSON object still reach the delegate, as an empty map.
    for (const char* text : {"not json", "[1,2]", "", "{\"a\": "}) {
        pageJson = text;
        recorder->calls.clear();
        ASSERT_FALSE(view->shouldStartLoadWithRequest(*view, bridgeUrl("4")));
        ASSERT_EQ(recorder->calls.size(), 1u) << text;
        EXPECT_TRUE(recorder->calls[0].second.empty()) << text;
    }
}

// Fault pinned: a page's "image" argument was decoded whole on the main thread, so a 38 KB PNG
// claiming 6300 x 6300 held 160 MB there. It is decoded within the full screen's cap, keeping
// its size in points.
TEST_F(VXJSBridgeWebViewTest, AnImageArgumentIsDecodedWithinTheFullScreen) {
    const uint64_t cap = ui::ImageBox::fullScreenPixels();
    ASSERT_LT(cap, 6300ull * 6300);
    const std::string huge = VXUtilities::base64EncodedStringFrom(kqx::testing::blackPng(6300, 6300));
    pageJson = R"({"img": {"value": ")" + huge + R"(", "type": "image"}})";
    size_t growth = 0;
    {
        kqx::testing::AllocationPeak peak;
        ASSERT_FALSE(view->shouldStartLoadWithRequest(*view, bridgeUrl("3")));
        growth = peak.growth();
    }
    ASSERT_EQ(recorder->calls.size(), 1u);
    const auto picture =
        std::get<std::shared_ptr<const ui::Image>>(recorder->calls[0].second.at("img").value);
    ASSERT_TRUE(picture);
    const uint64_t pixels = uint64_t(picture->pixelWidth()) * uint64_t(picture->pixelHeight());
    EXPECT_LE(pixels, cap);
    EXPECT_GT(pixels, cap / 2);
    EXPECT_NEAR(picture->size().width, 6300, 63);
    EXPECT_LT(growth, pixels * 4 * 2 + 16 * 1024 * 1024);  // the picture, not its 160 MB
}

TEST(VXJSBridgeBase64, DecodesAsTheLibraryDoes) {
    struct Case {
        const char* text;
        std::optional<std::string> bytes;
    } cases[] = {
        {"", std::string()},
        {"QQ==", std::string("A")},
        {"QUI=", std::string("AB")},
        {"QUJD", std::string("ABC")},
        {"Q U\nJ\tD", std::string("ABC")},
        {"QQ", std::string("A")},
        {"=Q=Q=", std::string("A")},
        {"Q", std::nullopt},
        {"QUJDR", std::nullopt},
        {"QU*D", std::nullopt},
        {"QUJD-_", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(VXJSBridgeWebView::dataWithBase64EncodedString(c.text), c.bytes) << c.text;
}

TEST_F(VXJSBridgeWebViewTest, AnswersAreEvaluatedOnTheMainQueueInOrder) {
    view->sendResultEventWithCallbackId("5", nlohmann::ordered_json::object(), false);
    view->sendResultEventWithCallbackId("6", nlohmann::ordered_json{{"status", "success"}}, true);
    view->sendResultEventWithCallbackId("6);alert(1", nlohmann::ordered_json{{"status", "success"}}, true);
    EXPECT_TRUE(answers.empty());  // nothing before the main queue runs
    ASSERT_TRUE(waitFor([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers[0], (std::vector<ui::ScriptArgument>{5.0, 0.0, std::string()}));
    EXPECT_EQ(answers[1], (std::vector<ui::ScriptArgument>{6.0, 1.0, std::string(R"({"status":"success"})")}));
    EXPECT_FALSE(waitFor([&] { return answers.size() > 2; }, kNothingMore));
}

TEST(VXJSBridgePageScriptTest, AnswersRoundTripThroughThePageWhateverTheyHold) {
    auto view = VXJSBridgeWebView::make();
    auto recorder = std::make_shared<BridgeRecorder>();
    view->setDelegate(recorder);
    auto page = Page::evaluateIn(view);
    Page::Request request;
    request.addObject("task", Page::Value::string("getToken"));
    request.addObject("n", Page::Value::number(3));
    request.addObject("list", Page::Value::array({Page::Value::boolean(true), Page::Value::string("b")}));
    std::vector<std::string> results;
    const int id = page->sendBridgeObject(request, [&](const std::string& json) { results.push_back(json); });
    ASSERT_EQ(recorder->calls.size(), 1u);
    EXPECT_EQ(recorder->calls[0].first, std::to_string(id));
    const auto& got = recorder->calls[0].second;
    EXPECT_EQ(std::get<std::string>(got.at("task").value), "getToken");
    EXPECT_EQ(std::get<double>(got.at("n").value), 3.0);
    EXPECT_EQ(std::get<VXJSBridgeValue::List>(got.at("list").value).size(), 2u);

    const nlohmann::ordered_json nasty{{"status", "success"},
                                       {"data", {{"token", "it's \\ a\r\nline \xE2\x80\xA8 \xE2\x80\xA9 ');x('"}}}};
    view->sendResultEventWithCallbackId(std::to_string(id), nasty, false);
    ASSERT_TRUE(waitFor([&] { return results.size() == 1; }));
    EXPECT_EQ(Json::parse(results[0]), Json::parse(nasty.dump()));
    EXPECT_EQ(page->pendingCount(), 1u);  // kept: the delete flag was 0
    view->sendResultEventWithCallbackId(std::to_string(id), nlohmann::ordered_json::object(), true);
    ASSERT_TRUE(waitFor([&] { return results.size() == 2; }));
    EXPECT_EQ(results[1], "");
    EXPECT_EQ(page->pendingCount(), 0u);
}

// ---- The web page screen against the sandbox's pages

class VXPublicServiceWebPageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        sandbox::installPublicServicePages(backend);
        ASSERT_GT(backend.start(), 0);
        root = "http://127.0.0.1:" + std::to_string(backend.port());
        settings.emplace(Json{{"vexaro.publicServicePortraitUrl", root + "/mp/portrait.png"}});
        window = std::make_shared<ui::Window>(ui::Rect::make(0, 0, 375, 667));
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        driver.settle(1);
        window.reset();
        settings.reset();
        backend.stop();
    }

    std::string article(int n) const { return sandbox::publicServiceArticleUrl(root, n); }

    std::shared_ptr<VXPublicServiceWebViewController> open(const std::string& url) {
        auto page = VXIMClient::sharedVXIMClient().getPublicServiceWebViewController(url);
        window->setRootViewController(ui::NavigationController::withRootViewController(page));
        driver.settle(0.05);
        return page;
    }
    std::shared_ptr<VXPublicServiceWebViewController> openLoaded(int n) {
        auto page = open(article(n));
        EXPECT_TRUE(waitFor([&] { return !page->webView()->isLoading() && !page->title().empty(); }));
        return page;
    }

    // Sends a request with the given task from the page; the answers its callback heard.
    std::shared_ptr<std::vector<Json>> send(const VXPublicServiceWebViewController& page, const std::string& task) {
        auto heard = std::make_shared<std::vector<Json>>();
        Page::Request request;
        request.addObject("task", Page::Value::string(task));
        if (task == "config") {
            request.addObject("appId", Page::Value::string("demo"));
            request.addObject("jsApiList", Page::Value::array({Page::Value::string("getToken")}));
        }
        page.pageScript()->sendBridgeObject(request, [heard](const std::string& json) {
            heard->push_back(json.empty() ? Json() : Json::parse(json, nullptr, false));
        });
        return heard;
    }
    Json answerOf(const VXPublicServiceWebViewController& page, const std::string& task) {
        auto heard = send(page, task);
        if (!waitFor([&] { return !heard->empty(); })) return Json("no answer");
        return heard->front();
    }
    void install(std::shared_ptr<VXPublicServiceDataSource> source) {
        VXIMInternalClient::sharedVXIMInternalClient().setPublicServiceDataSource(std::move(source));
    }
    static std::optional<Json> decisions() {
        return base::UserDefaults::standard().objectForKey(VXJSPublicServiceEnableHandler::kAuthorizationDictionaryKey);
    }

    sandbox::BackendServer backend{sandbox::BackendServer::Options{}};
    std::string root;
    std::optional<kqx::testing::SettingsOverride> settings;
    ui::testing::Driver driver;
    std::shared_ptr<ui::Window> window;
    const Json error = {{"status", "error"}};
    const Json refused = {{"status", "error"}, {"data", {{"code", -1}, {"msg", "用户不同意"}}}};
};

TEST_F(VXPublicServiceWebPageTest, LoadShowsProgressThenTheTitleAndHidesTheBar) {
    // The article waits at the server until the test has seen the page loading.
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    const std::string slowPath = std::string(sandbox::kPublicServicePagesPrefix) + "articles/1.html";
    backend.handlePage(slowPath, [opened](const std::string&) {
        opened.wait_for(std::chrono::duration<double>(kqx::testing::kCrossThreadLimit));
        return sandbox::RawAnswer{200,
                                  "<html><head><title>黄金行情早报</title></head><body><p>今日金价小幅上涨</p>"
                                  "</body></html>",
                                  "text/html; charset=utf-8",
                                  {}};
    });
    auto page = open(article(1));
    const bool loading = page->webView()->isLoading();
    const double progress = page->progress()->progress();
    const bool hidden = page->progress()->isHidden();
    gate.set_value();
    ASSERT_TRUE(loading);
    EXPECT_DOUBLE_EQ(progress, 0.8);
    EXPECT_FALSE(hidden);
    ASSERT_TRUE(waitFor([&] { return page->title() == "黄金行情早报"; }));
    EXPECT_DOUBLE_EQ(page->progress()->progress(), 1.0);
    EXPECT_FALSE(page->progress()->isHidden());
    driver.settle(VXPublicServiceWebViewController::kProgressHideDelay / 2);
    EXPECT_FALSE(page->progress()->isHidden());
    driver.settle(VXPublicServiceWebViewController::kProgressHideDelay);
    EXPECT_TRUE(page->progress()->isHidden());
    EXPECT_EQ(page->currentUrl(), article(1));
    ASSERT_TRUE(page->webView()->shownPage());
    const std::string text = page->webView()->pageText();
    EXPECT_NE(text.find("今日金价小幅上涨"), std::string::npos) << text;
    EXPECT_EQ(driver.navigationStack(), std::vector<std::string>{"黄金行情早报"}) << driver.dump();
    ASSERT_EQ(page->navigationItem().rightBarButtonItems.size(), 1u);
    EXPECT_TRUE(page->navigationItem().rightBarButtonItems[0]->image);

    auto failing = open(root + "/mp/missing-host-test");
    failing->webView()->loadRequest("ftp://127.0.0.1/file");
    EXPECT_TRUE(failing->progress()->isHidden());
}

TEST_F(VXPublicServiceWebPageTest, OptionsOpenWebAddressesInTheBrowserAndCopyTheAddress) {
    auto page = openLoaded(2);
    page->onOptionButtonPressed();
    driver.settle();
    EXPECT_EQ(driver.alertButtonTitles(), (std::vector<std::string>{"在浏览器中打开", "复制链接", "取消"}));
    ASSERT_TRUE(driver.pressAlertButton("复制链接"));
    EXPECT_EQ(ui::Pasteboard::generalPasteboard().string(), article(2));
    page->onOptionButtonPressed();
    driver.settle();
    ASSERT_TRUE(driver.pressAlertButton("在浏览器中打开"));
    EXPECT_EQ(ui::Application::shared().openedURLs(), std::vector<std::string>{article(2)});
    page->onOptionButtonPressed();
    driver.settle();
    ASSERT_TRUE(driver.pressAlertButton("取消"));
    EXPECT_EQ(ui::Application::shared().openedURLs().size(), 1u);

    // An address that is not a web address never leaves the app.
    page->webView()->loadRequest("tel://10086");
    ASSERT_EQ(page->currentUrl(), "tel://10086");
    page->onOptionButtonPressed();
    driver.settle();
    ASSERT_TRUE(driver.pressAlertButton("在浏览器中打开"));
    EXPECT_EQ(ui::Application::shared().openedURLs().size(), 1u);
}

TEST_F(VXPublicServiceWebPageTest, TheHandlerFollowsTheLoadsAndConfigs) {
    auto page = openLoaded(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<VXJSPublicServiceDisableHandler>(page->jsHandler()));
    EXPECT_EQ(answerOf(*page, "getToken"), error);  // before any config
    EXPECT_EQ(answerOf(*page, "config"), Json({{"status", "success"}}));
    EXPECT_TRUE(std::dynamic_pointer_cast<VXJSPublicServiceEnableHandler>(page->jsHandler()));

    // A link to another page disables the handler again.
    page->webView()->navigateFromPage(article(3));
    ASSERT_TRUE(waitFor([&] { return page->title() == "翡翠鉴定入门"; }));
    EXPECT_TRUE(std::dynamic_pointer_cast<VXJSPublicServiceDisableHandler>(page->jsHandler()));
    EXPECT_EQ(answerOf(*page, "getToken"), error);

    // Unknown tasks get nothing.
    auto heard = send(*page, "share");
    EXPECT_FALSE(waitFor([&] { return !heard->empty(); }, kNothingMore));
}

TEST_F(VXPublicServiceWebPageTest, WithoutADataSourceTheTokenIsRefusedInsteadOfNeverAnswered) {
    auto page = openLoaded(1);
    ASSERT_EQ(answerOf(*page, "config"), Json({{"status", "success"}}));
    EXPECT_EQ(answerOf(*page, "getToken"), error);
    // A data source that has no user to give is refused the same way.
    auto source = std::make_shared<TestDataSource>();
    install(source);
    EXPECT_EQ(answerOf(*page, "getToken"), error);
    EXPECT_EQ(source->detailRequests, 1);
}

TEST_F(VXPublicServiceWebPageTest, StoredAndFreshDecisions) {
    // Decisions are kept per service and origin; one stored for the service alone (before they
    // named an origin) still answers on the configured origin of the service's pages.
    const std::string key = "8kqx-jobs@" + root;
    kqx::testing::SettingsOverride configured(
        Json{{"vexaro.publicServicePortraitUrl", root + "/mp/portrait.png"},
             {VXPublicServiceWebViewController::kServiceOriginSetting, root}});
    auto source = std::make_shared<AskingDataSource>();
    install(source);
    auto page = openLoaded(1);
    ASSERT_EQ(answerOf(*page, "config"), Json({{"status", "success"}}));

    // Stored 2: refused with the code, nobody asked.
    VXJSPublicServiceEnableHandler::storeDecision("8kqx-jobs", 2);
    EXPECT_EQ(answerOf(*page, "getToken"), refused);
    EXPECT_TRUE(source->questions.empty());

    // Nothing stored: the data source is asked, the consent page shows; refusing stores 2.
    base::UserDefaults::standard().removeObjectForKey(VXJSPublicServiceEnableHandler::kAuthorizationDictionaryKey);
    auto heard = send(*page, "getToken");
    ASSERT_TRUE(waitFor([&] { return driver.hasText("取消登陆"); }));
    EXPECT_EQ(source->questions, std::vector<std::string>{"8|kqx-jobs|维晓测试公众号"});
    ASSERT_TRUE(driver.tapText("取消登陆"));
    driver.settle();  // the page is dismissed before the answer
    ASSERT_TRUE(waitFor([&] { return !heard->empty(); }));
    EXPECT_EQ(heard->front(), error);
    EXPECT_EQ(decisions(), Json({{key, 2}}));
    EXPECT_EQ(answerOf(*page, "getToken"), refused);
    EXPECT_EQ(source->questions.size(), 1u);

    // Confirming stores 1 beside another service's entry and goes on to the user's details.
    base::UserDefaults::standard().setObject(Json({{"8other", 2}}),
                                             VXJSPublicServiceEnableHandler::kAuthorizationDictionaryKey);
    heard = send(*page, "getToken");
    ASSERT_TRUE(waitFor([&] { return driver.hasText("确认登陆"); }));
    ASSERT_TRUE(driver.tapText("确认登陆"));
    driver.settle();
    ASSERT_TRUE(waitFor([&] { return !heard->empty(); }));
    EXPECT_EQ(heard->front(), error);  // the data source has no user
    EXPECT_EQ(decisions(), Json({{"8other", 2}, {key, 1}}));
    EXPECT_EQ(source->detailRequests, 1);
    driver.settle();
    EXPECT_FALSE(driver.hasText("确认登陆"));

    // Not needed: straight to the details, nothing stored.
    base::UserDefaults::standard().removeObjectForKey(VXJSPublicServiceEnableHandler::kAuthorizationDictionaryKey);
    source->needed = false;
    EXPECT_EQ(answerOf(*page, "getToken"), error);
    EXPECT_EQ(source->detailRequests, 2);
    EXPECT_FALSE(decisions());
}

TEST_F(VXPublicServiceWebPageTest, AReplacedHandlerAnswersNothingMore) {
    auto source = std::make_shared<TestDataSource>();
    source->holdDetails = true;
    install(source);
    auto page = openLoaded(1);
    ASSERT_EQ(answerOf(*page, "config"), Json({{"status", "success"}}));
    auto heard = send(*page, "getToken");
    ASSERT_TRUE(waitFor([&] { return bool(source->heldDetails); }));
    ASSERT_EQ(answerOf(*page, "config"), Json({{"status", "success"}}));  // a new handler
    source->heldDetails(nullptr);
    EXPECT_FALSE(waitFor([&] { return !heard->empty(); }, kNothingMore));
}

// Fault pinned: a call was checked against the page's origin when it came, not when its
// answer went: a page that navigated away meanwhile (to another origin, say) got the answer.
// The answer goes only to the page that asked, while it shows.
TEST_F(VXPublicServiceWebPageTest, AnAnswerReachesOnlyThePageThatAskedWhileItShows) {
    const struct {
        const char* what;
        std::string url;  // where the page goes while its call is answered; "" for nowhere
        std::string title;
    } cases[] = {
        {"stays", "", ""},
        {"another page of the service", article(3), "翡翠鉴定入门"},
        {"another origin", "http://localhost:" + std::to_string(backend.port()) + "/mp/articles/2.html",
         "本周热门职位"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto source = std::make_shared<TestDataSource>();
        source->holdDetails = true;
        install(source);
        auto page = openLoaded(1);
        ASSERT_EQ(answerOf(*page, "config"), Json({{"status", "success"}}));
        auto heard = send(*page, "getToken");
        ASSERT_TRUE(waitFor([&] { return bool(source->heldDetails); }));
        // The handler that took the call outlives the page it asked from.
        auto handler = page->jsHandler();
        if (!c.url.empty()) {
            page->webView()->navigateFromPage(c.url);
            ASSERT_TRUE(waitFor([&] { return page->title() == c.title; }));
        }
        source->heldDetails(nullptr);
        if (c.url.empty()) {
            ASSERT_TRUE(waitFor([&] { return !heard->empty(); }));
            EXPECT_EQ(heard->front(), error);
        } else {
            EXPECT_FALSE(waitFor([&] { return !heard->empty(); }, kNothingMore));
        }
    }
}

// Fault pinned: page addresses went to the log whole and raw, query (tokens) and control
// characters included. The log shows the origin and path, escaped.
TEST_F(VXPublicServiceWebPageTest, TheLogShowsAPagesAddressWithoutItsQueryAndEscaped) {
    auto page = openLoaded(1);
    ::testing::internal::CaptureStderr();
    page->webView()->loadRequest(root + "/mp/articles/3.html\x1b[2J\n?token=secret-7781");
    const std::string logged = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(logged.find(root + "/mp/articles/3.html\\x1b[2J\\n"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("secret-7781"), std::string::npos) << logged;
    EXPECT_EQ(logged.find('\x1b'), std::string::npos) << logged;
    driver.settle(0.2);
}

TEST_F(VXPublicServiceWebPageTest, CallsFromAnotherOriginGetNothingButAnError) {
    install(std::make_shared<TestDataSource>());
    auto page = openLoaded(1);
    // The same server under another name is another origin.
    const std::string elsewhere = "http://localhost:" + std::to_string(backend.port()) + "/mp/articles/2.html";
    page->webView()->navigateFromPage(elsewhere);
    ASSERT_TRUE(waitFor([&] { return page->title() == "本周热门职位"; }));
    EXPECT_EQ(answerOf(*page, "config"), error);
    EXPECT_TRUE(std::dynamic_pointer_cast<VXJSPublicServiceDisableHandler>(page->jsHandler()));
    EXPECT_EQ(answerOf(*page, "getToken"), error);

    struct Case {
        const char* url;
        std::optional<std::string> origin;
    } cases[] = {
        {"http://Example.com/a", "http://example.com:80"},
        {"https://example.com:443/a?b#c", "https://example.com:443"},
        {"http://user@example.com:8080", "http://example.com:8080"},
        {"http://[::1]/x", "http://[::1]:80"},
        {"about:blank", std::nullopt},
        {"http:///x", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(VXPublicServiceWebViewController::originOf(c.url), c.origin) << c.url;
}

// Fault pinned: the screen took the origin of whatever address it was opened with for the
// service's, so a page a peer linked in a message was served "config" and "getToken" as the
// service's own, with the consent the user gave the service. A page opened from a link is
// served only on the configured origin of the service's pages.
// Fault pinned: every public service's page counted as the app's service's own, so the page of
// another service the user follows (its article, opened from its conversation or profile) was
// served too: the app's service token and the user's details went to that service's origin,
// and a consent the user gave the app's service answered without a question. Another
// service's page is served on the configured origin alone, as a link's is; the app's own
// service's page keeps its address's origin, where the user is asked.
TEST_F(VXPublicServiceWebPageTest, APageNotOfTheAppsServiceIsServedOnlyOnTheConfiguredOrigin) {
    VXJSPublicServiceEnableHandler::storeDecision("8kqx-jobs", 1);
    const std::string elsewhere = "http://localhost:" + std::to_string(backend.port()) + "/mp/";
    const auto link = VXPublicServicePageOwner::link();
    const auto news = VXPublicServicePageOwner::service("kqx-news");
    const auto jobs = VXPublicServicePageOwner::service("kqx-jobs");
    const struct {
        const char* what;
        VXPublicServicePageOwner owner;
        std::optional<std::string> configured;
        bool served;
    } cases[] = {
        {"a link, nothing configured", link, std::nullopt, false},
        {"a link, another origin configured", link, elsewhere, false},
        {"a link, its origin configured", link, root + "/mp/articles/", true},
        {"another service's article, nothing configured", news, std::nullopt, false},
        {"another service's article, another origin configured", news, elsewhere, false},
        {"another service's article, its origin configured", news, root, true},
        {"the app's service's article, another origin configured", jobs, elsewhere, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Json values = {{"vexaro.publicServicePortraitUrl", root + "/mp/portrait.png"}};
        if (c.configured) values[VXPublicServiceWebViewController::kServiceOriginSetting] = *c.configured;
        kqx::testing::SettingsOverride configured(values);
        auto source = std::make_shared<AskingDataSource>();
        install(source);
        auto page = VXIMClient::sharedVXIMClient().getPublicServiceWebViewController(article(2), c.owner);
        window->setRootViewController(ui::NavigationController::withRootViewController(page));
        ASSERT_TRUE(waitFor([&] { return page->title() == "本周热门职位"; }));
        EXPECT_EQ(page->isServedServicesPage(), c.owner.serviceId == "kqx-jobs");
        EXPECT_EQ(answerOf(*page, "config"), c.served ? Json({{"status", "success"}}) : error);
        auto heard = send(*page, "getToken");
        // Served away from the configured origin, the consent stored for the service alone does
        // not answer: the user is asked, and refuses.
        const bool asked = c.served && VXPublicServiceWebViewController::configuredOrigin() !=
                                           VXPublicServiceWebViewController::originOf(root);
        if (asked) {
            ASSERT_TRUE(waitFor([&] { return driver.hasText("取消登陆"); }));
            ASSERT_TRUE(driver.tapText("取消登陆"));
            driver.settle();
        }
        ASSERT_TRUE(waitFor([&] { return !heard->empty(); }));
        EXPECT_EQ(heard->front(), error);  // when the details are asked for: the data source has no user
        EXPECT_EQ(source->questions.size(), asked ? 1u : 0u);
        EXPECT_EQ(source->detailRequests, c.served && !asked ? 1 : 0);
        driver.settle();
        EXPECT_FALSE(driver.hasText("确认登陆"));
    }
}

// Fault pinned: a consent stored for the service alone, when every page counted as the
// service's, answered on whatever origin a page of the service came from. It answers on the
// configured origin of the service's pages alone; on the origin of an address the service's
// screen opened, the user is asked.
TEST_F(VXPublicServiceWebPageTest, AConsentStoredForTheServiceAloneAnswersOnTheConfiguredOriginAlone) {
    const std::string other = "http://localhost:" + std::to_string(backend.port());
    kqx::testing::SettingsOverride configured(
        Json{{"vexaro.publicServicePortraitUrl", root + "/mp/portrait.png"},
             {VXPublicServiceWebViewController::kServiceOriginSetting, other}});
    for (const long stored : {1L, 2L}) {
        SCOPED_TRACE(stored);
        base::UserDefaults::standard().removeObjectForKey(
            VXJSPublicServiceEnableHandler::kAuthorizationDictionaryKey);
        VXJSPublicServiceEnableHandler::storeDecision("8kqx-jobs", stored);
        auto source = std::make_shared<AskingDataSource>();
        install(source);
        auto page = openLoaded(1);  // opened with the service's own address
        ASSERT_EQ(answerOf(*page, "config"), Json({{"status", "success"}}));
        auto heard = send(*page, "getToken");
        ASSERT_TRUE(waitFor([&] { return driver.hasText("取消登陆"); }));
        ASSERT_TRUE(driver.tapText("取消登陆"));
        driver.settle();
        ASSERT_TRUE(waitFor([&] { return !heard->empty(); }));
        EXPECT_EQ(heard->front(), error);
        EXPECT_EQ(source->questions.size(), 1u);
        EXPECT_EQ(source->detailRequests, 0);

        page->webView()->navigateFromPage(other + "/mp/articles/2.html");
        ASSERT_TRUE(waitFor([&] { return page->title() == "本周热门职位"; }));
        ASSERT_EQ(answerOf(*page, "config"), Json({{"status", "success"}}));
        EXPECT_EQ(answerOf(*page, "getToken"), stored == 1 ? error : refused);  // the data source has no user
        EXPECT_EQ(source->questions.size(), 1u);
        EXPECT_EQ(source->detailRequests, stored == 1 ? 1 : 0);
        EXPECT_EQ(decisions(), Json({{"8kqx-jobs", stored}, {"8kqx-jobs@" + root, 2}}));
    }
}

// The user's consent is for a service on an origin: given on one of the service's origins it
// answers for no other.
TEST_F(VXPublicServiceWebPageTest, ConsentIsKeptPerServiceAndOrigin) {
    const std::string other = "http://localhost:" + std::to_string(backend.port());
    kqx::testing::SettingsOverride configured(
        Json{{"vexaro.publicServicePortraitUrl", root + "/mp/portrait.png"},
             {VXPublicServiceWebViewController::kServiceOriginSetting, other}});
    auto source = std::make_shared<AskingDataSource>();
    install(source);
    auto page = openLoaded(1);  // opened with the service's own address
    auto go = [&](const std::string& url, const std::string& title) {
        page->webView()->navigateFromPage(url);
        ASSERT_TRUE(waitFor([&] { return page->title() == title; }));
        ASSERT_EQ(answerOf(*page, "config"), Json({{"status", "success"}}));
    };
    ASSERT_EQ(answerOf(*page, "config"), Json({{"status", "success"}}));

    // Nothing stored: agreeing on the configured origin stores the consent for it alone.
    go(other + "/mp/articles/2.html", "本周热门职位");
    auto heard = send(*page, "getToken");
    ASSERT_TRUE(waitFor([&] { return driver.hasText("确认登陆"); }));
    ASSERT_TRUE(driver.tapText("确认登陆"));
    driver.settle();
    ASSERT_TRUE(waitFor([&] { return !heard->empty(); }));
    EXPECT_EQ(source->detailRequests, 1);

    // Back on the address it opened, the user is asked again, and refuses there.
    go(article(1), "黄金行情早报");
    heard = send(*page, "getToken");
    ASSERT_TRUE(waitFor([&] { return driver.hasText("取消登陆"); }));
    ASSERT_TRUE(driver.tapText("取消登陆"));
    driver.settle();
    ASSERT_TRUE(waitFor([&] { return !heard->empty(); }));
    EXPECT_EQ(heard->front(), error);
    EXPECT_EQ(answerOf(*page, "getToken"), refused);
    EXPECT_EQ(source->questions.size(), 2u);

    // The configured origin still has the user's consent.
    go(other + "/mp/articles/3.html", "翡翠鉴定入门");
    EXPECT_EQ(answerOf(*page, "getToken"), error);  // the data source has no user
    EXPECT_EQ(source->detailRequests, 2);
    EXPECT_EQ(decisions(), Json({{"8kqx-jobs@" + other, 1}, {"8kqx-jobs@" + root, 2}}));
}

// ---- The consent page

TEST_F(VXPublicServiceWebPageTest, ConsentPageLayoutAndAnswer) {
    struct Case {
        double width;
        double confirmX;
        double cancelX;
    } cases[] = {{320, 30, 170}, {375, 50.625, 204.375}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        std::vector<bool> answers;
        auto consent = std::make_shared<VXPublicServiceAuthorizationViewController>(
            "珠宝招聘助手", root + "/mp/portrait.png", [&](bool agreed) { answers.push_back(agreed); });
        auto host = std::make_shared<ui::ViewController>();
        window->setRootViewController(host);
        // A phone of that width.
        ui::Screen::main().setBounds(ui::Rect::make(0, 0, c.width, 667));
        host->presentViewController(consent, false);
        ui::Screen::main().setBounds(ui::Rect::make(0, 0, 375, 667));
        driver.settle();
        EXPECT_DOUBLE_EQ(consent->confirmButton()->frame().origin.x, c.confirmX);
        EXPECT_DOUBLE_EQ(consent->cancelButton()->frame().origin.x, c.cancelX);
        EXPECT_DOUBLE_EQ(consent->protialView()->frame().origin.x, (c.width - 50) / 2);
        EXPECT_EQ(consent->tipLabel()->text(), "该网页由珠宝招聘助手开发，向其提供以下权限即可继续操作");
        ASSERT_TRUE(waitFor([&] { return consent->protialView()->image() != nullptr; }));
        consent->onConfirmed();
        consent->onCanceled();  // a second press finds nothing to do
        driver.settle();
        EXPECT_EQ(answers, std::vector<bool>{true});
        EXPECT_FALSE(host->presentedViewController());
    }
}

}  // namespace

// ---- The token, end to end: the signed-in user's details uploaded to the messaging service

namespace {

class VXPublicServiceTokenTest : public FacadeServerFixture {
  protected:
    void InstallServices() override { accounts_.install(server_); }
    void SetUp() override {
        FacadeServerFixture::SetUp();
        sandbox::installPublicServicePages(pages_);
        ASSERT_GT(pages_.start(), 0);
        window_ = std::make_shared<ui::Window>(ui::Rect::make(0, 0, 375, 667));
        window_->makeKeyAndVisible();
    }
    void TearDown() override {
        driver_.settle(1);
        window_.reset();
        pages_.stop();
        FacadeServerFixture::TearDown();
    }

    sandbox::AccountService accounts_;
    sandbox::BackendServer pages_{sandbox::BackendServer::Options{}};
    ui::testing::Driver driver_;
    std::shared_ptr<ui::Window> window_;
};

TEST_F(VXPublicServiceTokenTest, AnAgreedUserGetsTheServicesTokenForTheUploadedDetails) {
    InitFacade();
    ASSERT_EQ(Connect("token-a"), "1001");
    auto source = std::make_shared<TestDataSource>();
    source->details = std::make_shared<VXDetailUserInfo>("1001", "Ann", std::nullopt);
    VXIMInternalClient::sharedVXIMInternalClient().setPublicServiceDataSource(source);
    VXJSPublicServiceEnableHandler::storeDecision("8kqx-jobs", 1);

    auto page = VXIMClient::sharedVXIMClient().getPublicServiceWebViewController(
        sandbox::publicServiceArticleUrl("http://127.0.0.1:" + std::to_string(pages_.port()), 2));
    window_->setRootViewController(ui::NavigationController::withRootViewController(page));
    ASSERT_TRUE(waitFor([&] { return page->title() == "本周热门职位"; }));
    std::vector<Json> heard;
    for (const char* task : {"config", "getToken"}) {
        Page::Request request;
        request.addObject("task", Page::Value::string(task));
        page->pageScript()->sendBridgeObject(request, [&](const std::string& json) { heard.push_back(Json::parse(json)); });
        const size_t expected = heard.size() + 1;
        ASSERT_TRUE(waitFor([&] { return heard.size() == expected; })) << task;
    }
    EXPECT_EQ(heard[0], Json({{"status", "success"}}));
    ASSERT_EQ(heard[1].value("status", ""), "success") << heard[1];
    EXPECT_FALSE(heard[1]["data"].value("token", "").empty());
    EXPECT_EQ(source->detailRequests, 1);

    bool uploaded = false;
    for (const auto& received : server_.received()) {
        if (received.type != sandbox::im::kQuery || !received.request || received.request->topic != "upUExt") continue;
        uploaded = true;
        // The upload names the service and carries the details' JSON, never logged by the page.
        EXPECT_NE(received.request->payload.find("8kqx-jobs"), std::string::npos);
        EXPECT_NE(received.request->payload.find("{\"name\":\"Ann\"}"), std::string::npos);
    }
    EXPECT_TRUE(uploaded);
}

}  // namespace
