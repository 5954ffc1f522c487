#pragma once

#include "platform/ui/Control.h"

namespace ui {

// On or off; a tap flips it and sends value-changed. Always 51 x 31 points.
class Switch : public Control {
  public:
    static constexpr Size kSize{51, 31};
    explicit Switch(Rect frame = {});
    std::string className() const override { return "Switch"; }

    bool isOn() const { return on_; }
    // Sends nothing, as on the phone: only a touch does.
    void setOn(bool on, bool animated = false) { on_ = on; }
    std::optional<Color> onTintColor;
    std::optional<Color> thumbTintColor;

    void setFrame(const Rect& frame) override;
    void endTracking(const Touch& touch) override;
    Size sizeThatFits(Size) const override { return kSize; }
    void draw(Canvas& canvas, const Rect& rect) const override;

  private:
    bool on_ = false;
};

}  // namespace ui
