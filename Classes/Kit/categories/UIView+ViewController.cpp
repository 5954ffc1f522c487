/*
 * Finds the controller that owns a view by asking the view, which does the search.
 */
#include "Classes/Kit/categories/UIView+ViewController.h"

#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace ViewController {

std::shared_ptr<ui::ViewController> ViewController(const ui::View& view) {
    return view.owningViewController();
}

}  // namespace ViewController
