#pragma once

#include "platform/ui/View.h"

namespace ui {

// A bar filled to progress (0...1), 2 points high.
class ProgressView : public View {
  public:
    explicit ProgressView(Rect frame = {});
    std::string className() const override { return "ProgressView"; }

    double progress() const { return progress_; }
    // Clamped to 0...1; not a number leaves it as it was.
    void setProgress(double progress, bool animated = false);
    std::optional<Color> progressTintColor;
    std::optional<Color> trackTintColor;

    Size sizeThatFits(Size size) const override { return {size.width, 2}; }
    void draw(Canvas& canvas, const Rect& rect) const override;

  private:
    double progress_ = 0;
};

}  // namespace ui
