#pragma once

#include <functional>
#include <memory>

#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

class KQRotationTimer;

namespace ui {
class Button;
class PageControl;
}  // namespace ui

// The image carousel at the top of the home tabs: a paging scroll view of full-width page
// buttons with page dots, advancing one page every 3 seconds and wrapping from the last to the
// first. The rotation runs in the common modes, so scrolling the list around it does not stop
// it; dragging the carousel itself pauses it until the drag ends. The rotation holds the
// carousel weakly (KQRotationTimer): when the screen that shows it goes, the rotation ends.
//
//     auto carousel = KQHomeCarousel::make(frame);
//     carousel->onPageTap = [weakScreen](int page) { ... };
//     carousel->setPageCount(ads.size());   // then fill pageButton(i)'s images
//
// Main thread only.
class KQHomeCarousel : public ui::View, public ui::ScrollViewDelegate {
  public:
    explicit KQHomeCarousel(ui::Rect frame = {});
    ~KQHomeCarousel() override;
    // A carousel with its scroll view and page dots in place.
    static std::shared_ptr<KQHomeCarousel> make(ui::Rect frame);
    std::string className() const override { return "KQHomeCarousel"; }

    // Lays out count pages (buttons tagged 0 ... count - 1, the grouped-table grey until their
    // images come) and restarts the rotation. No pages removes the old ones and stops it.
    void setPageCount(int count);
    [[nodiscard]] int pageCount() const { return pageCount_; }
    // The button of page index, nullptr outside the pages.
    [[nodiscard]] std::shared_ptr<ui::Button> pageButton(int index) const;
    // Runs with the tapped page's index. The carousel's own: capture the screen weakly.
    std::function<void(int page)> onPageTap;

    // The rotation's step: the next page (wrapping), then pageChanged.
    void updateTimer();
    // Scrolls, animated, to the page control's current page.
    void pageChanged();
    [[nodiscard]] bool isRotating() const;

    [[nodiscard]] std::shared_ptr<ui::ScrollView> headerScrollView() const { return scrollView_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::PageControl> pageControl() const { return pageControl_.lock(); }

    // Dragging pauses the rotation; the page shown after deceleration becomes the current one.
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

  private:
    void startTimer();
    void stopTimer();
    void imageBtnClick(ui::Button& sender);

    int pageCount_ = 0;
    std::unique_ptr<KQRotationTimer> timer_;
    std::weak_ptr<ui::ScrollView> scrollView_;
    std::weak_ptr<ui::PageControl> pageControl_;
};
