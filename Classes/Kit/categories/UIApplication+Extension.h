#pragma once

namespace ui {
class Window;
}

namespace Extension {

// The last window, walking the application's windows from the last to the first, that
// covers the whole screen; the key window when none does. HUDs, menus and pickers go there.
[[nodiscard]] ui::Window* lastWindow();

}  // namespace Extension
