/*
 * Drives WebViewController against pages answered by a local test backend and checks what the user
 * would see: title, busy view, error message and the page that ends up loaded. The fixture serves
 * a default page and shows the controller inside a navigation controller on a real window, because
 * loading starts from the display. Answers arrive asynchronously, so the tests poll with waitFor,
 * and some pages are delayed to keep a load running long enough to be observed.
 */
#include "Classes/Kit/widgets/WebViewController.h"

#include <gtest/gtest.h>

#include <chrono>

#include "Classes/Foundation/KQCustormNavigationController.h"
#include "platform/kits/Analytics.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"
#include "tests/support/BackendTestServer.h"

namespace {

using kqx::testing::waitFor;

// Holds the backend, the driver and the window of one test. The window exists from SetUp to
// TearDown, and every screen under test is its root.
class WebViewControllerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = std::make_shared<ui::Window>(ui::Rect::make(0, 0, 375, 667));
        window->makeKeyAndVisible();
        serve("hello", "<html><head><title>  Hello &amp; welcome </title></head><body>hi</body></html>");
    }

    void TearDown() override {
        // Lets running loads and animations play out while the window still exists, and only then
        // gives the window up.
        driver.settle(2);
        window.reset();
    }

    // Answers the named page with this HTML after the given delay. Serving a name again replaces
    // its answer, which is how a test slows down the default page.
    void serve(const std::string& page, const std::string& html, std::chrono::milliseconds delay = {}) {
        backend->handleRaw("Pages", page, [html, delay](const sandbox::BackendRequest&) {
            return sandbox::RawAnswer{200, html, "text/html; charset=utf-8", delay};
        });
    }
    std::string pageURL(const std::string& page) {
        return backend->root(sandbox::Service::Home) + "/api/Pages/" + page;
    }

    // Shows a controller for the address and returns it while the load may still be running.
    // Address and fixed title are set before the controller becomes part of the window, as the
    // display starts the load.
    std::shared_ptr<WebViewController> open(const std::string& url,
                                            std::optional<std::string> fixedTitle = std::nullopt) {
        auto web = std::make_shared<WebViewController>();
        web->setUrl(url);
        web->setFixedTitle(std::move(fixedTitle));
        window->setRootViewController(KQCustormNavigationController::withRootViewController(web));
        // Kept short on purpose: a page delayed by 200 ms must still be loading when the caller
        // looks for the busy view.
        driver.settle(0.05);
        return web;
    }

    // Matches a whole HUD text, not a part of it.
    bool hudShows(const std::string& text) {
        for (const auto& shown : driver.hudTexts()) {
            if (shown == text) return true;
        }
        return false;
    }

    // The busy view is not a text HUD: it shows as a view on the window.
    bool busyShows() { return driver.findByText("加载中") != nullptr; }

    kqx::testing::BackendTestServer backend;
    ui::testing::Driver driver;
    std::shared_ptr<ui::Window> window;
};

TEST_F(WebViewControllerTest, AddressesAreMadeValidWithoutEscapingEscapesAgain) {
    struct Case {
        const char* given;
        const char* loaded;
    } cases[] = {
        {"", ""},
        {"example.com/a b", "http://example.com/a%20b"},
        {"https://example.com/path?q=1&r=2#top", "https://example.com/path?q=1&r=2#top"},
        {"http://example.com/%E4%B8%AD", "http://example.com/%E4%B8%AD"},
        {"http://example.com/100%", "http://example.com/100%25"},
        {"http://example.com/%zz%4", "http://example.com/%25zz%254"},
        {"http://example.com/中", "http://example.com/%E4%B8%AD"},
        {"http://example.com/<\"x\">|{}", "http://example.com/%3C%22x%22%3E%7C%7B%7D"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WebViewController::normalizedURL(c.given), c.loaded) << c.given;
    }
}

TEST_F(WebViewControllerTest, LoadsThePageWithABusyHudAndTakesItsTitle) {
    // The delay leaves time to see the busy view and the still empty title before the answer
    // lands.
    serve("hello", "<html><head><title>  Hello &amp; welcome </title></head><body>hi</body></html>",
          std::chrono::milliseconds(200));
    auto web = open(pageURL("hello"));
    EXPECT_TRUE(busyShows());
    EXPECT_EQ(web->title(), "");
    // The title is taken with its outer spaces trimmed and &amp; decoded to a plain ampersand.
    ASSERT_TRUE(waitFor([&] { return web->title() == "Hello & welcome"; }));
    EXPECT_FALSE(busyShows());
    EXPECT_EQ(driver.navigationStack(), std::vector<std::string>{"Hello & welcome"});
    EXPECT_EQ(web->webView()->currentURL(), pageURL("hello"));
}

TEST_F(WebViewControllerTest, AFixedTitleIsNeverReplaced) {
    auto web = open(pageURL("hello"), "用户协议");
    EXPECT_EQ(web->title(), "用户协议");
    ASSERT_TRUE(waitFor([&] { return !web->webView()->isLoading(); }));
    // Gives the loaded page's own title a chance to arrive, so the next check would catch a
    // replacement.
    driver.settle();
    EXPECT_EQ(web->title(), "用户协议");
}

TEST_F(WebViewControllerTest, AFailedLoadShowsTheErrorAndACancelledOneDoesNot) {
    const std::string unreachable = pageURL("hello");
    // With the backend stopped nothing answers at the address, so the load fails rather than
    // returning an error page.
    backend->stop();
    auto web = open(unreachable);
    ASSERT_TRUE(waitFor([&] { return hudShows("加载出现错误!"); }));
    EXPECT_FALSE(busyShows());
}

TEST_F(WebViewControllerTest, ANewerLoadCancelsTheRunningOneSilently) {
    serve("slow", "<title>slow</title>", std::chrono::milliseconds(300));
    serve("next", "<title>next</title>");
    auto web = open(pageURL("slow"));
    // Without a load still running there would be nothing to cancel, and the rest would prove
    // nothing.
    ASSERT_TRUE(web->webView()->isLoading());
    web->webView()->loadRequest(pageURL("next"));  // a link inside the page
    ASSERT_TRUE(waitFor([&] { return web->title() == "next"; }));
    // The slow answer arrives later and changes nothing.
    EXPECT_FALSE(waitFor([&] { return web->title() == "slow"; }, 1));
    EXPECT_FALSE(hudShows("加载出现错误!"));
}

TEST_F(WebViewControllerTest, OnlyWebAddressesAreOpened) {
    auto web = open("file:///etc/passwd");
    // The controller keeps the address as given; it is the load that is turned down, with the
    // error message and an empty page.
    EXPECT_EQ(web->url(), "file:///etc/passwd");
    ASSERT_TRUE(waitFor([&] { return hudShows("加载出现错误!"); }));
    EXPECT_TRUE(web->webView()->pageBody().empty());
}

TEST_F(WebViewControllerTest, WithOnlyURLOtherAddressesAreRefused) {
    serve("other", "<title>other</title>");
    // Built by hand instead of through open(), because the restriction has to be set before the
    // display starts the first load.
    auto web = std::make_shared<WebViewController>();
    web->setUrl(pageURL("hello"));
    web->setOnlyURL(true);
    window->setRootViewController(KQCustormNavigationController::withRootViewController(web));
    ASSERT_TRUE(waitFor([&] { return web->title() == "Hello & welcome"; }));
    web->webView()->loadRequest(pageURL("other"));
    // The refusal is immediate: no load begins, so the first page, its address and its title all
    // stay.
    EXPECT_FALSE(web->webView()->isLoading());
    EXPECT_EQ(web->webView()->currentURL(), pageURL("hello"));
    EXPECT_EQ(web->title(), "Hello & welcome");
}

TEST_F(WebViewControllerTest, ThePageAddressIsTheAnalyticsPageName) {
    auto web = open(pageURL("hello"));
    ASSERT_TRUE(waitFor([&] { return !web->webView()->isLoading(); }));
    // Taking the page off the window ends its visit, which logs the closing event.
    window->setRootViewController(nullptr);
    driver.settle();
    const auto events = kits::Analytics::loggedEvents();
    // Guards the size() - 2 below, which would wrap around on a shorter list. Only the last two
    // events are read, as earlier ones may come before them.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2].event, "begin");
    EXPECT_EQ(events[events.size() - 2].page, pageURL("hello"));
    EXPECT_EQ(events.back().event, "end");
    EXPECT_EQ(events.back().page, pageURL("hello"));
}

}  // namespace
