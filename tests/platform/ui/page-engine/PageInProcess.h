#pragma once

// The page renderer's jobs as the web view sends them, and a page laid out and painted in the
// test's own process as the renderer does it: what a web view's summary and pixels must come to.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WebView.h"
#include "platform/ui/page-engine/PageBuilder.h"
#include "tests/support/TestEnvironment.h"

namespace kqx::testing {

// A job to build and lay out body (from url) at the view's size.
inline ui::PageJob layoutJob(const std::string& body, const std::string& url = "http://example.com/",
                             ui::Size view = {375, 667}, uint64_t load = 1) {
    ui::PageJob job;
    job.load = load;
    job.hasContent = true;
    job.body = body;
    job.baseURL = url;
    job.width = view.width;
    job.height = view.height;
    job.screenSize = ui::Screen::main().bounds().size;
    job.screenScale = ui::Screen::main().scale();
    return job;
}

// A job bringing a picture's bytes.
inline ui::PageJob pictureJob(const std::string& address, std::string bytes, uint64_t load = 1) {
    ui::PageJob job;
    job.kind = ui::PageJob::Kind::kPicture;
    job.load = load;
    job.pictureAddress = address;
    job.pictureBytes = std::move(bytes);
    return job;
}

// A job to paint rect of the page at scale.
inline ui::PageJob paintJob(ui::Rect rect, double scale, uint64_t load = 1) {
    ui::PageJob job;
    job.kind = ui::PageJob::Kind::kPaint;
    job.load = load;
    job.rect = rect;
    job.scale = scale;
    return job;
}

// The answer of a page laid out for load 1, height tall, of text: what a renderer that answers as
// it likes sends first.
inline std::string laidOutAnswer(double height, const std::string& text) {
    auto summary = std::make_shared<ui::PageSummary>();
    summary->width = 375;
    summary->height = height;
    summary->text = text;
    ui::PageAnswer answer;
    answer.kind = ui::PageAnswer::Kind::kPage;
    answer.load = 1;
    answer.page = summary;
    return ui::encodePageAnswer(answer);
}

// Whether the view's load, its downloads and the jobs they asked of its renderer are done and
// what shows is painted.
inline bool settled(const ui::WebView& web) {
    return !web.isLoading() && !web.isRendering() && web.downloadsInFlight() == 0 && web.isPainted();
}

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
    PageInProcess(const std::string& body, const std::string& url = "http://example.com/",
                  ui::Size view = {375, 667}, bool withPictures = false) {
        ui::PageJob job = layoutJob(body, url, view);
        job.mayAskForStyleSheets = true;
        for (int round = 0; round < 4; ++round) {
            const auto answer = builder_.answer(job);
            if (answer.kind != ui::PageAnswer::Kind::kStyleSheets) break;
            for (const auto& sheet : answer.styleSheets) job.styleSheets[sheet.address] = fetchedPage(sheet.address);
        }
        if (!withPictures || !builder_.displayList()) return;
        // A copy: a picture that makes room lays the page out anew.
        const auto pictures = builder_.displayList()->pictures;
        for (const auto& picture : pictures)
            static_cast<void>(builder_.answer(pictureJob(picture.address, fetchedPage(picture.address))));
    }
    // The display list, empty for a page refused.
    [[nodiscard]] std::shared_ptr<const ui::PageDisplayList> list() const {
        const auto page = builder_.displayList();
        return page ? page : std::make_shared<const ui::PageDisplayList>();
    }
    // rect of the page painted at scale; null when the paint is refused.
    [[nodiscard]] std::shared_ptr<const ui::Image> painted(ui::Rect rect, double scale) {
        auto answer = builder_.answer(paintJob(rect, scale));
        if (answer.kind != ui::PageAnswer::Kind::kTile) return nullptr;
        return ui::Image::fromPixels(answer.tile->width, answer.tile->height, std::move(answer.tile->pixels),
                                     scale);
    }
    [[nodiscard]] ui::PageBuilder& builder() { return builder_; }

  private:
    ui::PageBuilder builder_;
};

}  // namespace kqx::testing
