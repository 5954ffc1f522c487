#pragma once

#include "platform/ui/Geometry.h"

namespace ui {
class View;
}

// Frame accessors for views. Each setter changes only its own part of the frame (or of the
// centre) and keeps the rest.
namespace Extension {

[[nodiscard]] double x(const ui::View& view);
void setX(ui::View& view, double x);
[[nodiscard]] double y(const ui::View& view);
void setY(ui::View& view, double y);
[[nodiscard]] double width(const ui::View& view);
void setWidth(ui::View& view, double width);
[[nodiscard]] double height(const ui::View& view);
void setHeight(ui::View& view, double height);
[[nodiscard]] ui::Size size(const ui::View& view);
void setSize(ui::View& view, ui::Size size);
[[nodiscard]] ui::Point origin(const ui::View& view);
void setOrigin(ui::View& view, ui::Point origin);
[[nodiscard]] double centerX(const ui::View& view);
void setCenterX(ui::View& view, double centerX);
[[nodiscard]] double centerY(const ui::View& view);
void setCenterY(ui::View& view, double centerY);

void removeSubviews(ui::View& view);

}  // namespace Extension
