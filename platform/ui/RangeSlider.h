#pragma once

#include <memory>

#include "platform/ui/Control.h"

namespace ui {

class RangeSlider;

class RangeSliderDelegate {
  public:
    virtual ~RangeSliderDelegate() = default;
    virtual void rangeSliderDidChange(RangeSlider& slider, double selectedMinimum, double selectedMaximum) {}
    virtual void rangeSliderDidEndTouches(RangeSlider& slider) {}
};

// Two handles on one track choosing a range within [minValue, maxValue]. A touch takes the
// nearer handle; the handles never cross and stay minDistance apart. Each change by touch
// goes to the delegate and sends value-changed.
class RangeSlider : public Control {
  public:
    static constexpr double kHandleDiameter = 28;

    explicit RangeSlider(Rect frame = {});
    std::string className() const override { return "RangeSlider"; }

    double minValue() const { return minValue_; }
    double maxValue() const { return maxValue_; }
    // Keeps the selected values inside the new bounds.
    void setValueBounds(double minValue, double maxValue);
    double selectedMinimum() const { return selectedMinimum_; }
    double selectedMaximum() const { return selectedMaximum_; }
    void setSelectedMinimum(double value);
    void setSelectedMaximum(double value);
    double minDistance = 0;
    // 0: continuous; else values snap to multiples of step from minValue.
    double step = 0;

    std::shared_ptr<RangeSliderDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<RangeSliderDelegate> delegate) { delegate_ = std::move(delegate); }

    Rect trackRect() const;
    Rect leftHandleFrame() const;
    Rect rightHandleFrame() const;

    bool beginTracking(const Touch& touch) override;
    bool continueTracking(const Touch& touch) override;
    void endTracking(const Touch& touch) override;
    void draw(Canvas& canvas, const Rect& rect) const override;

  private:
    double xFor(double value) const;
    double valueAt(double x) const;
    double minValue_ = 0;
    double maxValue_ = 100;
    double selectedMinimum_ = 0;
    double selectedMaximum_ = 100;
    enum class Handle { None, Left, Right } handle_ = Handle::None;
    std::weak_ptr<RangeSliderDelegate> delegate_;
};

}  // namespace ui
