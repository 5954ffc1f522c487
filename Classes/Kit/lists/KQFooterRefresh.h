#pragma once

#include <memory>

#include "platform/ui/RefreshFooter.h"

// The load-more footer of every list: the platform's automatic footer with its state texts,
// started well before it comes into view so that the next page is usually there by the
// time the user reaches the end.
class KQFooterRefresh : public ui::RefreshFooter {
  public:
    // Loading starts once the footer has appeared by this fraction of its height: 1 is
    // fully in view, -10 is ten heights before its top edge.
    static constexpr double kTriggerPercent = -10.0;

    explicit KQFooterRefresh(Action action = nullptr);
    static std::shared_ptr<KQFooterRefresh> make(Action action);
    std::string className() const override { return "KQFooterRefresh"; }

    [[nodiscard]] double triggerAutomaticallyRefreshPercent() const { return triggerPercent_; }
    void setTriggerAutomaticallyRefreshPercent(double percent) { triggerPercent_ = percent; }

    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

  private:
    [[nodiscard]] bool contentShorterThanView(const ui::ScrollView& scrollView) const;

    double triggerPercent_ = kTriggerPercent;
};
