/*
 * Builds an action with the inherited constructor, moving the title and handler in; an empty
 * handler is passed on as it is.
 */
#include "Classes/Foundation/GJAlertAction.h"

std::shared_ptr<GJAlertAction> GJAlertAction::actionWithTitle(std::string title, ui::AlertActionStyle style,
                                                              Handler handler) {
    return std::make_shared<GJAlertAction>(std::move(title), style, std::move(handler));
}
