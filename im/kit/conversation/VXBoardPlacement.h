#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/Screen.h"

// Where the boards under the chat input bar (emoji, plugins) sit: shown, their height above the
// screen's bottom edge; hidden, just below it, out of sight.
namespace VXBoardPlacement {

inline double bottomOriginY() {
    return ui::Screen::main().bounds().height();
}

inline ui::Rect frame(ui::Rect frame, bool hidden) {
    frame.origin.y = hidden ? bottomOriginY() : bottomOriginY() - frame.height();
    return frame;
}

}  // namespace VXBoardPlacement
