/*
 * Keeps one Screen, made on first use; the registered reset assigns over it, so references stay
 * valid.
 */
#include "platform/ui/Screen.h"

#include "platform/base/Reset.h"

namespace ui {

Screen& Screen::main() {
    static Screen* screen = [] {
        auto* s = new Screen;
        base::registerReset([s] { *s = Screen{}; });
        return s;
    }();
    return *screen;
}

}  // namespace ui
