#pragma once

#include <memory>

namespace ui {
class NavigationController;
class ViewController;
}  // namespace ui

namespace Catagory {

// Pushes with animation.
void pushViewController(ui::NavigationController& navigationController,
                        const std::shared_ptr<ui::ViewController>& viewController);

}  // namespace Catagory
