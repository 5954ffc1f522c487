// A web page's pictures together: decoded for the view and held within the page's budget.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/ImageCacheMemory.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "sandbox/BackendServer.h"
#include "tests/support/AllocatedBytes.h"
#include "tests/support/BlackPng.h"
#include "tests/support/TestEnvironment.h"

namespace {

// The pictures the page holds: those that have their size (no size is given in the page).
size_t picturesShown(const ui::PageDisplayList& page) {
    size_t shown = 0;
    for (const auto& background : page.backgrounds) shown += background.picture.empty() ? 0 : 1;
    return shown;
}

// Fault pinned: a page's pictures were decoded whole and all kept: 64 pictures claiming
// 6300 x 6300 each were 10 GB of pixels. Each is decoded for the view now, and the page
// holds no more than its budget: once a picture would pass it, it and the pictures still to
// come keep their places empty and nothing more is fetched. Shown again, the page takes what
// memory kept within the same budget.
TEST(WebViewPictureBudget, APageOfManyLargePicturesHoldsNoMoreThanItsBudget) {
    // At scale 1 the caps are a quarter of the phone's, and so is the work of the test.
    ui::Screen::main().setScale(1);
    const std::string png = kqx::testing::blackPng(800, 800);
    sandbox::BackendServer server{sandbox::BackendServer::Options{}};
    std::string page = "<html><body>";
    for (size_t i = 0; i < ui::WebView::kMaxPictures; ++i)
        page += "<img src='/p/" + std::to_string(i) + ".png'>";
    page += "</body></html>";
    server.handlePage("/p/", [&](const std::string& path) -> sandbox::RawAnswer {
        if (path == "/p/page.html") return {200, page, "text/html; charset=utf-8", {}};
        return {200, png, "image/png", {}};
    });
    ASSERT_GT(server.start(), 0);
    auto window = std::make_shared<ui::Window>(ui::Rect::make(0, 0, 375, 667));
    window->makeKeyAndVisible();
    auto web = std::make_shared<ui::WebView>(ui::Rect::make(0, 0, 375, 667));
    window->addSubview(web);
    web->setLoader(ui::WebView::httpLoader());

    const uint64_t perPicture = ui::ImageBox(375, 667).maxPixels();
    const size_t fit = size_t(ui::WebView::picturePixelBudget() / perPicture);
    ASSERT_GE(fit, 2u);
    ASSERT_LT(fit, ui::WebView::kMaxPictures);
    for (const char* round : {"first showing", "shown again"}) {
        SCOPED_TRACE(round);
        size_t growth = 0;
        {
            kqx::testing::AllocationPeak peak;
            web->loadRequest("http://127.0.0.1:" + std::to_string(server.port()) + "/p/page.html");
            ASSERT_TRUE(kqx::testing::waitFor([&] { return !web->isLoading() && web->shownPage(); }));
            web->layoutIfNeeded();
            ASSERT_TRUE(kqx::testing::waitFor(
                [&] { return ui::ImageLoader::shared().runningLoads() == 0 && !web->isRendering(); }));
            growth = peak.growth();
        }
        EXPECT_EQ(picturesShown(*web->shownPage()), fit);
        // The page's pictures and what the loader's memory keeps besides: not 64 pictures' worth.
        EXPECT_LT(growth, ui::WebView::picturePixelBudget() * 4 + ui::ImageCacheMemory::kDefaultCostLimit +
                              32 * 1024 * 1024);
    }
    web->stopLoading();
    ui::ImageLoader::shared().cancelAll();
    ui::Screen::main().setScale(2);
}

}  // namespace
