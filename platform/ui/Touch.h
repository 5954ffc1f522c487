#pragma once

#include <memory>
#include <vector>

#include "platform/ui/Geometry.h"

namespace ui {

class View;
class Window;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

// One finger on the screen. Locations are in window coordinates; locationInView converts.
struct Touch {
    int id = 0;
    TouchPhase phase = TouchPhase::Began;
    Point windowLocation;
    Point previousWindowLocation;
    int tapCount = 1;
    double timestamp = 0;  // base::Clock::uptime()
    std::weak_ptr<View> view;
    Window* window = nullptr;

    Point locationInView(const View* view) const;
    Point previousLocationInView(const View* view) const;
};

using Touches = std::vector<Touch>;

}  // namespace ui
