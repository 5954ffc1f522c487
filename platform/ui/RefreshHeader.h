#pragma once

#include "platform/ui/RefreshComponent.h"

namespace ui {

// Pull-to-refresh: sits above the content; a drag that pulls it fully into view and lets go
// starts refreshing, as does beginRefreshing() in code. While refreshing it stays in view
// (the scroll view's top inset grows by its height) until endRefreshing().
class RefreshHeader : public RefreshComponent {
  public:
    static constexpr double kHeight = 54;
    explicit RefreshHeader(Action action = nullptr);
    static std::shared_ptr<RefreshHeader> make(Action action) {
        return std::make_shared<RefreshHeader>(std::move(action));
    }
    std::string className() const override { return "RefreshHeader"; }

    // Runs the action at once, also when the scroll view is not on screen.
    void beginRefreshing() override;
    void endRefreshing() override;

    void attach(ScrollView& scrollView) override;
    void detach() override;
    void scrollViewDidScroll(ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) override;
    void scrollViewContentSizeDidChange(ScrollView& scrollView) override;

  private:
    void place(ScrollView& scrollView);
};

}  // namespace ui
