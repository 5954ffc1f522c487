#pragma once

#include <string>

#include "platform/ui/View.h"

// The lottery result's background: a radial gradient from yellow to rose, centred on the middle
// of the main screen as this view's coordinates name it (so the same spot whatever the view's own
// size or place), out to 500 points and the rose beyond.
class LotteryGradientView : public ui::View {
  public:
    static constexpr double kRadius = 500;

    using ui::View::View;
    std::string className() const override { return "LotteryGradientView"; }
    void draw(ui::Canvas& canvas, const ui::Rect& rect) const override;

    [[nodiscard]] static ui::Color innerColor() { return ui::Color::rgb255(255, 240, 0); }
    [[nodiscard]] static ui::Color outerColor() { return ui::Color::rgb255(245, 108, 112); }
};
