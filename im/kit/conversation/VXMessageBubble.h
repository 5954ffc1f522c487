#pragma once

#include <functional>
#include <memory>

class VXMessageBaseCell;

namespace ui {
class GestureRecognizer;
class Image;
class ImageView;
class View;
}  // namespace ui

// The chat bubble of a message body: "chat_from_bg_normal" for a received message (direction 2),
// stretched beyond its tail at 0.8 of the width and height, else "chat_to_bg_normal", stretched
// at 0.2 of the width and 0.8 of the height. nullptr when the artwork is missing.
std::shared_ptr<const ui::Image> VXMessageBubbleImage(unsigned messageDirection);
// The two steps of VXMessageBubbleImage, for a cell that keeps the stretched bubble of the
// artwork it loaded: the artwork as loaded (nullptr when missing), and that artwork stretched.
std::shared_ptr<const ui::Image> VXMessageBubbleArtwork(unsigned messageDirection);
std::shared_ptr<const ui::Image> VXStretchableMessageBubble(const ui::Image& artwork, unsigned messageDirection);

// The bubble view of a media cell, with a zero frame and touches on: one tap (one finger) calls
// onTap, a long press calls onLongPress at each of its steps.
std::shared_ptr<ui::ImageView> VXMakeMessageBubbleView(std::function<void()> onTap,
                                                        std::function<void(ui::GestureRecognizer&)> onLongPress);

// A long press on a message body: when it begins, the cell's delegate is asked for the message
// menu over the view; its other steps do nothing.
void VXMessageCellLongTouch(VXMessageBaseCell& cell, const ui::GestureRecognizer& recognizer,
                            const std::shared_ptr<ui::View>& menuView);
