#pragma once

#include <memory>
#include <string>

#include "platform/ui/Geometry.h"

namespace ui {
class Label;
}

// The customer-service dialogs' one-line, centred text in the default font.
std::shared_ptr<ui::Label> VXServiceDialogLabel(ui::Rect frame, const std::string& text);
