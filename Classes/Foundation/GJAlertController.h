#pragma once

#include <memory>
#include <string>

#include "platform/ui/AlertController.h"

namespace ui {
class View;
}

class GJAlertAction;

// The alert-controller interface the screens build their alerts with, on the platform's own
// alert controller: every call of alertControllerWithTitle makes a new alert, so an alert
// still on screen keeps its buttons and handlers whatever is built after it. Present it
// like any controller (presentViewController), or with gj_showInView.
class GJAlertController : public ui::AlertController {
  public:
    using ui::AlertController::AlertController;

    // Action sheet (style ActionSheet) titles carry no message: a sheet has none.
    [[nodiscard]] static std::shared_ptr<GJAlertController> alertControllerWithTitle(
        std::string title, std::string message, ui::AlertControllerStyle style);

    // Kept for the interface; an alert has no preferred action here.
    std::shared_ptr<GJAlertAction> preferredAction() const { return nullptr; }
    void setPreferredAction(const std::shared_ptr<GJAlertAction>&) {}

    // Shows the alert from the controller that owns view (else the last window's root
    // controller). An action sheet needs a view, as on the phone: null shows nothing.
    // Returns whether it went up.
    bool gj_showInView(ui::View* view);
};
