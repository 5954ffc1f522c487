#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Label.h"

// The salary unit beside an amount on the resume and posting forms: a small bordered box in the
// theme colour whose tap opens the units. Until a unit is chosen it shows kPlaceholder in the
// fields' placeholder grey, so that the box does not stand empty; its text stays empty (what
// the forms send and check). Main thread only.
class KQUnitBox : public ui::Label {
  public:
    static constexpr const char* kPlaceholder = "单位";
    static constexpr double kWidth = 64;

    // The box in the frame, named outlet, running choose on a tap.
    static std::shared_ptr<KQUnitBox> make(const std::string& outlet, const ui::Rect& frame,
                                           std::function<void()> choose);

    using ui::Label::Label;
    std::string className() const override { return "KQUnitBox"; }
    std::optional<std::string> placeholderText() const override { return std::string(kPlaceholder); }
    std::string accessibilityText() const override;
    void draw(ui::Canvas& canvas, const ui::Rect& rect) const override;

    // The grey of the amount field's placeholder beside it.
    ui::Color placeholderColor = ui::Color::white(0.7);
};
