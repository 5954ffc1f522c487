#pragma once

#include <memory>

#include "platform/ui/Geometry.h"

namespace ui {
class ImageView;
class View;
}  // namespace ui

// The dashed separator ("xuxian") that ends the resume blocks: a light grey line of 3-point
// dashes, one point high, added to parent in the frame with the outlet's name.
std::shared_ptr<ui::ImageView> KQDashedLine(ui::View& parent, const ui::Rect& frame);
