#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/ui/PageDisplayList.h"

namespace ui {

class HtmlDocument;
class Image;
class PagePainter;

// The renderer's side of the jobs (PageRenderer.h): builds the page a job brings with
// HtmlDocument, lays it out and answers its summary; keeps the laid-out page (its display list,
// the painter made for it and its decoded pictures) and paints rectangles of it on request. The
// built page is kept for the next jobs of the same load, which then only lay it out again (at
// another width, with pictures that arrived) or paint it. A body that is a picture (an address
// opened that is one) is decoded here and shown fitted into the view, as a page of one picture.
// The renderer program runs one; benchmarks and tests run one in-process. One thread only.
class PageBuilder {
  public:
    // A page's pictures are decoded for the view's box and together hold at most the pixels of
    // kPictureBudgetScreens screens at the screen's scale (32 MB on the phone): a picture past
    // that is refused, and keeps its place empty.
    static constexpr double kPictureBudgetScreens = 8;
    [[nodiscard]] static uint64_t picturePixelBudget();

    PageBuilder();
    ~PageBuilder();
    PageBuilder(const PageBuilder&) = delete;
    PageBuilder& operator=(const PageBuilder&) = delete;

    [[nodiscard]] PageAnswer answer(const PageJob& job);
    // The display list of the last layout; null before one (tests and benchmarks).
    [[nodiscard]] std::shared_ptr<const PageDisplayList> displayList() const { return page_; }
    // What the app is told of a laid-out page.
    [[nodiscard]] static PageSummary summaryOf(const PageDisplayList& page);

  private:
    PageAnswer layOut(const PageJob& job);
    PageAnswer paint(const PageJob& job);
    PageAnswer takePicture(const PageJob& job);
    // Lays the page out at the last width and answers its summary.
    PageAnswer laidOut();
    // The display list of the page that is one picture, fitted into the view.
    PageDisplayList wholePictureList() const;
    // reference with its place in the page's body or the sheet it names, found once per address
    // (none: "" for the base); no written text where it is not found.
    PageReference located(const std::string& address, const PageReference& reference);
    uint64_t load_ = 0;
    std::unique_ptr<HtmlDocument> document_;
    // The page's text and its sheets', as the job brought them: where its references are found.
    std::string body_;
    std::map<std::string, std::string> styleSheets_;
    std::map<std::string, PageReference> located_;
    std::shared_ptr<const Image> wholePicture_;
    std::string wholePictureAddress_;
    double width_ = 0, height_ = 0;
    std::shared_ptr<const PageDisplayList> page_;
    std::shared_ptr<const PageSummary> summary_;
    std::unique_ptr<PagePainter> painter_;
    // The tile of the last paint, painted over by the next once its answer has gone.
    std::shared_ptr<PageTile> tile_;
    std::map<std::string, std::shared_ptr<const Image>> pictures_;
    uint64_t picturePixels_ = 0;
};

}  // namespace ui
