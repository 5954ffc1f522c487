// The tour's walk through a demo public service's web page on the chat tab: the page, its
// options, and the consent page as the enabled token handler presents it.
#include "app/Tour.h"

#include "im/client/VXIMClient.h"
#include "im/client/VXPublicServiceWebViewController.h"
#include "platform/base/Settings.h"
#include "im/client/VXPublicServiceAuthorizationViewController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

namespace kqx::app {
namespace {

// The sandbox's demo article that the job service's menu links first.
constexpr const char* kTourArticlePath = "/mp/articles/2.html";
constexpr const char* kTourArticleTitle = "本周热门职位";
// The consent page's portrait, when the messaging service's web site is up, comes at once.
constexpr double kPortraitTimeout = 3;

// "http://host:port" of the backend the app talks to, where the demo pages are served.
std::string pagesRoot() {
    const std::string home = base::Settings::string("backend.homeRoot");
    const size_t scheme = home.find("://");
    const size_t path = scheme == std::string::npos ? std::string::npos : home.find('/', scheme + 3);
    return path == std::string::npos ? home : home.substr(0, path);
}

}  // namespace

void Tour::publicServiceSteps() {
    std::shared_ptr<VXPublicServiceWebViewController> page;
    step("public-service-page", [&] {
        if (!selectTab(2)) return false;
        auto navigation = driver_.navigationController();
        if (!navigation) return false;
        page = VXIMClient::sharedVXIMClient().getPublicServiceWebViewController(pagesRoot() + kTourArticlePath);
        navigation->pushViewController(page, true);
        driver_.settle(1);
        const bool loaded =
            waitFor([&] { return page->title() == kTourArticleTitle && !page->webView()->isLoading(); });
        driver_.settle(1);  // the progress bar goes
        return loaded && topScreenClassName() == "VXPublicServiceWebViewController" &&
               driver_.hasText(kTourArticleTitle);
    });
    step("public-service-options", [&] {
        if (!page) return false;
        page->onOptionButtonPressed();
        driver_.settle(1);
        return driver_.hasText("复制链接") && driver_.hasText("在浏览器中打开");
    });
    auto agreed = std::make_shared<std::optional<bool>>();
    step("public-service-consent", [&] {
        if (!page || !driver_.pressAlertButton("取消")) return false;
        driver_.settle(1);
        // This app installs no data source, so the handler never asks by itself: the page is
        // presented here as the enabled handler presents it.
        page->presentAuthorizationViewControllerWithResult([agreed](bool granted) { *agreed = granted; });
        driver_.settle(1);
        auto navigation = page->navigationController();
        auto consent = std::dynamic_pointer_cast<VXPublicServiceAuthorizationViewController>(
            navigation ? navigation->presentedViewController() : nullptr);
        if (!consent) return false;
        // A page without its portrait still works: the wait's outcome does not count.
        waitFor([&] { return consent->protialView()->image() != nullptr; }, kPortraitTimeout);
        return driver_.hasText("确认登陆") && driver_.hasText("取消登陆");
    });
    step("public-service-consent-confirmed", [&] {
        if (!driver_.tapText("确认登陆")) return false;
        driver_.settle(1);
        return *agreed == true && !driver_.hasText("确认登陆") &&
               topScreenClassName() == "VXPublicServiceWebViewController";
    });
    if (auto navigation = driver_.navigationController()) {
        navigation->popToRootViewControllerAnimated(false);
        driver_.settle(1);
    }
}

}  // namespace kqx::app
