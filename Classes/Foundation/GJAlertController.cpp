/*
 * Creates alerts and picks the controller to present them: the one owning the given view, else the
 * root of that view's window, else the root of the last window.
 */
#include "Classes/Foundation/GJAlertController.h"

#include "Classes/Foundation/GJAlertAction.h"
#include "Classes/Kit/categories/UIApplication+Extension.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

std::shared_ptr<GJAlertController> GJAlertController::alertControllerWithTitle(
    std::string title, std::string message, ui::AlertControllerStyle style) {
    if (style == ui::AlertControllerStyle::ActionSheet) message.clear();
    return std::make_shared<GJAlertController>(std::move(title), std::move(message), style);
}

bool GJAlertController::gj_showInView(ui::View* view) {
    if (preferredStyle() == ui::AlertControllerStyle::ActionSheet && !view) return false;
    std::shared_ptr<ui::ViewController> presenter = view ? view->owningViewController() : nullptr;
    if (!presenter) {
        ui::Window* window = view && view->window() ? view->window() : Extension::lastWindow();
        if (window) presenter = window->rootViewController();
    }
    if (!presenter) return false;
    // The alert must already be owned by a shared_ptr, as one from alertControllerWithTitle is.
    presenter->presentViewController(shared_from_this(), true);
    // The link back to a presenter serves as the test of whether the alert went up.
    return presentingViewController() != nullptr;
}
