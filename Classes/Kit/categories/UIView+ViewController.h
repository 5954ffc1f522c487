#pragma once

#include <memory>

namespace ui {
class View;
class ViewController;
}  // namespace ui

namespace ViewController {

// The first view controller on the responder chain after the view, or nullptr when the
// chain ends first (a view in no controller's hierarchy). Cells and views push screens
// through it.
[[nodiscard]] std::shared_ptr<ui::ViewController> ViewController(const ui::View& view);

}  // namespace ViewController
