#pragma once

#include <memory>
#include <string>

#include "im/kit/conversation/VXAttributedLabel.h"

// A small notice label (time stamps, dividers, notices): its text is drawn inset by
// marginInsets and its intrinsic size grows by them.
class VXTipLabel : public VXAttributedLabel {
  public:
    using VXAttributedLabel::VXAttributedLabel;
    std::string className() const override { return "VXTipLabel"; }

    // Margins 5, white text, any number of lines wrapped by characters, centred, system font
    // 12.5, corner radius 5 with clipping, opaque grey (187, 187, 187).
    static std::shared_ptr<VXTipLabel> greyTipLabel();

    const ui::EdgeInsets& marginInsets() const { return marginInsets_; }
    void setMarginInsets(const ui::EdgeInsets& insets);

    // The text's rectangle: the bounds narrowed by the margins.
    [[nodiscard]] ui::Rect textDrawingRect() const;
    ui::Size intrinsicContentSize() const override;
    void draw(ui::Canvas& canvas, const ui::Rect& rect) const override;

  private:
    ui::EdgeInsets marginInsets_{0, 0, 0, 0};
};
