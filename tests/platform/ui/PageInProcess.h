#pragma once

// A page laid out and painted in the test's own process as the page renderer does it: what a web
// view's summary and pixels must come to.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/PageBuilder.h"
#include "platform/ui/WebView.h"
#include "tests/support/TestEnvironment.h"

namespace kqx::testing {

// url's body fetched as the web view fetches it ("" for a failed download).
inline std::string fetchedPage(const std::string& url) {
    std::optional<std::string> body;
    ui::WebView::httpLoader()(url, {},
                              [&](ui::WebPage page) { body = page.error ? "" : std::move(page.body); });
    EXPECT_TRUE(waitFor([&] { return body.has_value(); }));
    return body.value_or("");
}

// The page of body (from url) at the view's size, its style sheets fetched as the renderer asks
// for them and, withPictures, then its pictures sent one by one.
class PageInProcess {
  public:
    PageInProcess(const std::string& body, const std::string& url, ui::Size view, bool withPictures) {
        ui::PageJob job;
        job.load = 1;
        job.hasContent = true;
        job.body = body;
        job.baseURL = url;
        job.mayAskForStyleSheets = true;
        job.width = view.width;
        job.height = view.height;
        for (int round = 0; round < 4; ++round) {
            const auto answer = builder_.answer(job);
            if (answer.kind != ui::PageAnswer::Kind::kStyleSheets) break;
            for (const auto& sheet : answer.styleSheets) job.styleSheets[sheet] = fetchedPage(sheet);
        }
        if (!withPictures || !builder_.displayList()) return;
        // A copy: a picture that makes room lays the page out anew.
        const auto pictures = builder_.displayList()->pictures;
        for (const auto& picture : pictures) {
            ui::PageJob bytes;
            bytes.kind = ui::PageJob::Kind::kPicture;
            bytes.load = 1;
            bytes.pictureAddress = picture.address;
            bytes.pictureBytes = fetchedPage(picture.address);
            static_cast<void>(builder_.answer(bytes));
        }
    }
    // The display list, empty for a page refused.
    [[nodiscard]] std::shared_ptr<const ui::PageDisplayList> list() const {
        const auto page = builder_.displayList();
        return page ? page : std::make_shared<const ui::PageDisplayList>();
    }
    // rect of the page painted at scale; null when the paint is refused.
    [[nodiscard]] std::shared_ptr<const ui::Image> painted(ui::Rect rect, double scale) {
        ui::PageJob job;
        job.kind = ui::PageJob::Kind::kPaint;
        job.load = 1;
        job.rect = rect;
        job.scale = scale;
        auto answer = builder_.answer(job);
        if (answer.kind != ui::PageAnswer::Kind::kTile) return nullptr;
        return ui::Image::fromPixels(answer.tile->width, answer.tile->height, std::move(answer.tile->pixels),
                                     scale);
    }

  private:
    ui::PageBuilder builder_;
};

}  // namespace kqx::testing
