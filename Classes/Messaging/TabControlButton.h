#pragma once

#include <string>

#include "Classes/Kit/widgets/KQButton.h"

// A segment button of the chat tab's title bar: a plain title that turns white when selected,
// with a yellow line under the selected one.
class TabControlButton : public KQButton {
  public:
    using KQButton::KQButton;
    std::string className() const override { return "TabControlButton"; }

    [[nodiscard]] bool showUnderline() const { return showUnderline_; }
    void setShowUnderline(bool show);

    // The button's own drawing, then the underline when it shows: 2 points high, 4 points in
    // from either side, 6 points above the bottom.
    void draw(ui::Canvas& canvas, const ui::Rect& rect) const override;
    [[nodiscard]] static ui::Rect underlineRect(const ui::Rect& bounds);

  private:
    bool showUnderline_ = false;
};
