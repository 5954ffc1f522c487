#pragma once

#include <memory>
#include <string>

#include "platform/ui/AlertController.h"

// A button of a GJAlertController: a title, a style (default, cancel, destructive) and a
// handler that runs once when the button is tapped (none: the tap only closes the alert).
class GJAlertAction : public ui::AlertAction {
  public:
    using ui::AlertAction::AlertAction;
    [[nodiscard]] static std::shared_ptr<GJAlertAction> actionWithTitle(std::string title,
                                                                        ui::AlertActionStyle style,
                                                                        Handler handler = nullptr);
};
