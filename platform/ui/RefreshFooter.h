#pragma once

#include "platform/ui/RefreshComponent.h"

namespace ui {

// Load-more: sits below the content (the scroll view's bottom inset grows by its height so
// that it can be scrolled into view) and starts by itself once it is fully in view. When the
// content is shorter than the view it starts only on a drag upwards. After
// endRefreshingWithNoMoreData() it shows the no-more-data state and never starts until
// resetNoMoreData(). While the scroll view's header spins over content shorter than the view
// (a list whose page has not come yet), the footer is hidden: it offers nothing to load then.
class RefreshFooter : public RefreshComponent {
  public:
    static constexpr double kHeight = 44;
    explicit RefreshFooter(Action action = nullptr);
    static std::shared_ptr<RefreshFooter> make(Action action) {
        return std::make_shared<RefreshFooter>(std::move(action));
    }
    std::string className() const override { return "RefreshFooter"; }

    void beginRefreshing() override;
    void endRefreshing() override;
    void endRefreshingWithNoMoreData();
    void resetNoMoreData();
    // A pull on past the content's end (a short list dragged upwards, the mouse wheel turned
    // on at the end): starts loading, unless the footer is hidden, loading or has no more.
    void pullPastEnd();

    // Hides the footer (and keeps it from starting) while the content is shorter than the
    // scroll view.
    bool hidesWhenContentShort() const { return hidesWhenContentShort_; }
    void setHidesWhenContentShort(bool hides);

    void attach(ScrollView& scrollView) override;
    void detach() override;
    void scrollViewDidScroll(ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) override;
    void scrollViewContentSizeDidChange(ScrollView& scrollView) override;
    // The scroll view's refresh header began or ended refreshing.
    void headerRefreshingDidChange(ScrollView& scrollView) { place(scrollView); }

  private:
    void place(ScrollView& scrollView);
    bool contentIsShort(const ScrollView& scrollView) const;
    bool hidesWhenContentShort_ = false;
    // Hidden by place() for a spinning header, so that only place() shows it again.
    bool hiddenUnderHeader_ = false;
};

}  // namespace ui
