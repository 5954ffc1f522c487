#pragma once

#include <functional>
#include <memory>
#include <string>

namespace ui {
class BarButtonItem;
}

namespace Extension {

// A bar item around a custom button that runs action (keyed by target, so the target can
// remove it) on touch-up-inside, shows the named image normally and the second named image
// while highlighted, and is as large as its current image.
[[nodiscard]] std::shared_ptr<ui::BarButtonItem> itemWithTarget(const void* target,
                                                                std::function<void()> action,
                                                                const std::string& image,
                                                                const std::string& highImage);

}  // namespace Extension
