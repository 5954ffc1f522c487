/*
 * Builds the view in code, sized once from the screen's bounds.
 */
#include "im/kit/core/VXBaseViewController.h"

#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

void VXBaseViewController::loadView() {
    setView(std::make_shared<ui::View>(ui::Screen::main().bounds()));
}
