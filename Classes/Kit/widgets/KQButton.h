#pragma once

#include "platform/ui/Button.h"

// A button that never shows a highlighted look: segment buttons and the chat tab's buttons
// keep their normal or selected appearance while a finger is on them.
class KQButton : public ui::Button {
  public:
    using Button::Button;
    std::string className() const override { return "KQButton"; }

    void setHighlighted(bool highlighted) override;
};
