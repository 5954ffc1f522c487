/*
 * Forwards to the shared application, which picks the window.
 */
#include "Classes/Kit/categories/UIApplication+Extension.h"

#include "platform/ui/Application.h"

namespace Extension {

ui::Window* lastWindow() {
    return ui::Application::shared().lastWindow();
}

}  // namespace Extension
