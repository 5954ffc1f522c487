/*
 * Forwards to the navigation controller's own push with the animation flag fixed to true.
 */
#include "Classes/Foundation/UINavigationController+Catagory.h"

#include "platform/ui/NavigationController.h"

namespace Catagory {

void pushViewController(ui::NavigationController& navigationController,
                        const std::shared_ptr<ui::ViewController>& viewController) {
    navigationController.pushViewController(viewController, true);
}

}  // namespace Catagory
