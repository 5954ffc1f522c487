#pragma once

#include <memory>

#include "platform/ui/Control.h"

namespace ui {

class Image;

// A row of dots, one per page. A tap left of the current dot goes back a page, right of it
// forward a page, and sends value-changed.
class PageControl : public Control {
  public:
    static constexpr double kDotSize = 7;
    static constexpr double kDotSpacing = 9;

    explicit PageControl(Rect frame = {});
    std::string className() const override { return "PageControl"; }

    int numberOfPages() const { return numberOfPages_; }
    void setNumberOfPages(int pages);
    int currentPage() const { return currentPage_; }
    void setCurrentPage(int page);
    bool hidesForSinglePage() const { return hidesForSinglePage_; }
    void setHidesForSinglePage(bool hides);
    // Hidden by its own flag, or because it holds one page and hides then.
    bool isEffectivelyHidden() const;
    std::optional<Color> pageIndicatorTintColor;
    std::optional<Color> currentPageIndicatorTintColor;
    std::shared_ptr<const Image> pageIndicatorImage;
    std::shared_ptr<const Image> currentPageIndicatorImage;

    // Where dot i is drawn.
    Rect rectForPage(int page) const;
    Size sizeForNumberOfPages(int pages) const;
    void endTracking(const Touch& touch) override;
    std::shared_ptr<View> hitTest(Point point) override;
    void draw(Canvas& canvas, const Rect& rect) const override;

  private:
    Size dotSize() const;
    int numberOfPages_ = 0;
    int currentPage_ = 0;
    bool hidesForSinglePage_ = false;
};

}  // namespace ui
