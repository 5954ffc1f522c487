#pragma once

#include <memory>

#include "platform/ui/Control.h"

namespace ui {

class Image;

// A value between a minimum and a maximum chosen by dragging the thumb (a touch must start
// on the thumb). Continuous sliders send value-changed while the thumb moves, the others
// once when it is let go.
class Slider : public Control {
  public:
    static constexpr double kThumbSize = 28;

    explicit Slider(Rect frame = {});
    std::string className() const override { return "Slider"; }

    double value() const { return value_; }
    void setValue(double value, bool animated = false);
    double minimumValue() const { return minimumValue_; }
    void setMinimumValue(double value);
    double maximumValue() const { return maximumValue_; }
    void setMaximumValue(double value);
    bool continuous = true;
    std::optional<Color> minimumTrackTintColor;
    std::optional<Color> maximumTrackTintColor;
    std::shared_ptr<const Image> thumbImage;

    Rect trackRect() const;
    Rect thumbRect() const;

    bool beginTracking(const Touch& touch) override;
    bool continueTracking(const Touch& touch) override;
    void endTracking(const Touch& touch) override;
    Size sizeThatFits(Size size) const override { return {std::max(size.width, 100.0), 31}; }
    void draw(Canvas& canvas, const Rect& rect) const override;

  private:
    double valueAt(double x) const;
    double value_ = 0;
    double minimumValue_ = 0;
    double maximumValue_ = 1;
    double grabOffset_ = 0;
    bool changedWhileTracking_ = false;
};

}  // namespace ui
