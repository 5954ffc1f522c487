// The tour's web pages laid out with their style sheet and pictures: a help page, the user
// agreement at its top and scrolled to its end, and a public service's article.
#include "app/Tour.h"

#include "Classes/Foundation/KQLoginViewController.h"
#include "Classes/Kit/widgets/WebViewController.h"
#include "im/client/VXIMClient.h"
#include "im/client/VXPublicServiceWebViewController.h"
#include "platform/base/Settings.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WebView.h"

namespace kqx::app {

// Pushes web pages onto the "me" tab one by one and accepts each only when it is fully laid out
// and, apart from the scrolling step, shows a known text. webPageLaidOut() is the shared test, and
// a null view, as from a failed push, simply makes it false. The agreement's view is kept between
// two steps, so the scrolling step must follow the one that opens it.
bool Tour::webPageLaidOut(const std::shared_ptr<ui::WebView>& web) {
    const bool shown = web && waitFor([&] {
                           return !web->isLoading() && web->shownPage() && !web->isRendering() &&
                                  web->downloadsInFlight() == 0 && web->isPainted();
                       });
    driver_.settle(1);
    return shown;
}

void Tour::webPagesSteps() {
    // Paths are appended as they are, so the setting is expected without a slash at its end.
    const std::string home = base::Settings::string("backend.homeRoot");
    auto laidOut = [&](const std::shared_ptr<ui::WebView>& web) { return webPageLaidOut(web); };
    auto openPage = [&](const std::string& url) -> std::shared_ptr<ui::WebView> {
        auto page = std::make_shared<WebViewController>();
        page->setUrl(url);
        return pushOnMeTab(page) ? page->webView() : nullptr;
    };
    step("web-help-page", [&] {
        return laidOut(openPage(home + "/api/Help/account.html")) && driver_.hasText("如何注册与登录");
    });
    std::shared_ptr<ui::WebView> agreement;
    step("web-agreement", [&] {
        auto page = std::dynamic_pointer_cast<WebViewController>(KQLoginViewController::userAgreementPage());
        if (!page || !pushOnMeTab(page)) return false;
        // Set only after the push succeeded, so the next step can tell from null that there is
        // nothing to scroll.
        agreement = page->webView();
        return laidOut(agreement) && driver_.hasText("宽桥轩用户服务协议");
    });
    step("web-agreement-end", [&] {
        if (!agreement) return false;
        auto scroll = agreement->scrollView();
        // At most 40 scrolls of 400 each; an end at 1000 takes three. The half point allows for
        // fractional offsets.
        for (int i = 0; i < 40 && scroll->contentOffset().y < scroll->maxContentOffset().y - 0.5; ++i)
            if (!driver_.scroll(scroll, 400)) return false;
        driver_.settle(1);
        // The offset must also be above 0, or a page too short to scroll would pass without having
        // moved.
        return scroll->contentOffset().y >= scroll->maxContentOffset().y - 0.5 &&
               scroll->contentOffset().y > 0;
    });
    agreement.reset();
    // The article lies beside the home root, not under it, so the last path part is cut:
    // "root/app" gives "root/mp/articles/1.html". Without a slash, the whole setting would be
    // kept.
    step("web-public-service-article", [&] {
        auto page = VXIMClient::sharedVXIMClient().getPublicServiceWebViewController(
            home.substr(0, home.rfind('/')) + "/mp/articles/1.html");
        return pushOnMeTab(page) && laidOut(page->webView()) && driver_.hasText("黄金行情早报");
    });
    if (auto navigation = driver_.navigationController()) navigation->popToRootViewControllerAnimated(false);
    driver_.settle(1);
}

}  // namespace kqx::app
