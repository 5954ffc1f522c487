#pragma once

#include <memory>
#include <string>

#include "Classes/Kit/widgets/KQButton.h"

// One option of the results' filter panels: a small rounded button with a grey face that turns
// teal with a white title while selected (the panel decides when). Being a KQButton it shows no
// highlighted look of its own, so a tap shows only the selection that follows.
class KQFilterOptionButton : public KQButton {
  public:
    static constexpr double kHeight = 30;
    static constexpr double kFontSize = 13;

    explicit KQFilterOptionButton(ui::Rect frame = {});
    // The option titled title.
    static std::shared_ptr<KQFilterOptionButton> withTitle(const std::string& title);
    std::string className() const override { return "KQFilterOptionButton"; }
};
