// A web page's pictures together: their bytes held by the view within its share, decoded for the
// view in the renderer and held there within the page's budget.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/ImageCacheMemory.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "platform/ui/page-engine/PageBuilder.h"
#include "sandbox/BackendServer.h"
#include "tests/platform/ui/page-engine/PageInProcess.h"
#include "tests/support/AllocatedBytes.h"
#include "tests/support/BlackPng.h"
#include "tests/support/TestEnvironment.h"

namespace {

// What a renderer makes of a page when sent each of its pictures as the view sends them: how
// many it takes, and the height of the page they make room in.
struct Taken {
    size_t pictures = 0;
    double height = 0;
};
Taken picturesTaken(const std::string& page, const std::string& picture) {
    ui::PageBuilder builder;
    const auto laidOut = builder.answer(kqx::testing::layoutJob(page, "http://127.0.0.1/p/page.html"));
    Taken taken;
    taken.height = laidOut.page ? laidOut.page->height : 0;
    // A copy: a picture that makes room lays the page out anew.
    const auto pictures = builder.displayList()->pictures;
    for (const auto& shown : pictures) {
        const auto answer = builder.answer(kqx::testing::pictureJob(shown.address, picture));
        if (answer.kind != ui::PageAnswer::Kind::kPage) continue;
        ++taken.pictures;
        taken.height = answer.page->height;
    }
    return taken;
}

// Fault pinned: a page's pictures were decoded whole and all kept: 64 pictures claiming
// 6300 x 6300 each were 10 GB of pixels. Each is decoded for the view now, and the page
// holds no more than its budget: once a picture would pass it, it and the pictures still to
// come keep their places empty and nothing more is fetched. Shown again, the page takes what
// memory kept within the same budget. The renderer sizes all this by the app's screen, as the
// builder does here: the page it lays out makes room for as many pictures.
TEST(WebViewPictureBudget, APageOfManyLargePicturesHoldsNoMoreThanItsBudget) {
    // At scale 1 the caps are a quarter of the phone's, and so is the work of the test.
    ui::Screen::main().setScale(1);
    const std::string png = kqx::testing::blackPng(800, 800);
    sandbox::BackendServer server{sandbox::BackendServer::Options{}};
    // Each picture on a line of its own: the page is as tall whichever pictures come first.
    std::string page = "<html><head><style>img{display:block}</style></head><body>";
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
    const size_t fit = size_t(ui::PageBuilder::picturePixelBudget() / perPicture);
    ASSERT_GE(fit, 2u);
    ASSERT_LT(fit, ui::WebView::kMaxPictures);
    // The renderer decodes those that fit in the page's budget, and keeps the rest's places empty.
    const Taken taken = picturesTaken(page, png);
    EXPECT_EQ(taken.pictures, fit);
    for (const char* round : {"first showing", "shown again"}) {
        SCOPED_TRACE(round);
        size_t growth = 0;
        {
            kqx::testing::AllocationPeak peak;
            web->loadRequest("http://127.0.0.1:" + std::to_string(server.port()) + "/p/page.html");
            ASSERT_TRUE(kqx::testing::waitFor([&] { return !web->isLoading() && web->shownPage(); }));
            web->layoutIfNeeded();
            ASSERT_TRUE(kqx::testing::waitFor(
                [&] { return web->downloadsInFlight() == 0 && !web->isRendering() && web->isPainted(); }));
            growth = peak.growth();
        }
        // The renderer took as many pictures as the builder here: the page made as much room.
        EXPECT_EQ(web->shownPage()->height, taken.height);
        // The pictures' bytes the view keeps for its renderer and its tiles: not 64 pictures' worth
        // of pixels, which it never decodes.
        EXPECT_LT(growth, ui::WebView::kMaxPictureBytesInAll * 2 + ui::WebView::kMaxTileBytes +
                              ui::ImageCacheMemory::kDefaultCostLimit);
    }
    web->stopLoading();
    ui::ImageLoader::shared().cancelAll();
    ui::Screen::main().setScale(2);
}

}  // namespace
