#pragma once

#include <memory>

namespace ui {
class Image;
}

// The chat bubble of a message body: "chat_from_bg_normal" for a received message (direction 2),
// stretched beyond its tail at 0.8 of the width and height, else "chat_to_bg_normal", stretched
// at 0.2 of the width and 0.8 of the height. nullptr when the artwork is missing.
std::shared_ptr<const ui::Image> VXMessageBubbleImage(unsigned messageDirection);
