/*
 * Builds the bubble behind a message body and wires its touches. The image path picks artwork by
 * direction, then makes it resizable with caps proportional to its size. The view factory attaches
 * the tap and long-press gestures, and a separate helper turns a long press into a call on the
 * cell's delegate.
 */
#include "im/kit/conversation/VXMessageBubble.h"

#include "im/kit/conversation/VXMessageBaseCell.h"
#include "im/kit/core/VXKitUtility.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"

std::shared_ptr<const ui::Image> VXMessageBubbleArtwork(unsigned messageDirection) {
    return VXKitUtility::imageNamed(messageDirection == 2 ? "chat_from_bg_normal" : "chat_to_bg_normal",
                                    "Vexaro.bundle");
}

std::shared_ptr<const ui::Image> VXStretchableMessageBubble(const ui::Image& artwork, unsigned messageDirection) {
    const bool received = messageDirection == 2;
    const ui::Size size = artwork.size();
    ui::EdgeInsets caps;
    // The caps of each axis add up to the whole artwork. For 40 x 30 artwork, top is 24 and bottom
    // 6; left and right are 32 and 8 when received, 8 and 32 otherwise.
    caps.top = size.height * 0.8;
    caps.bottom = size.height * 0.2;
    caps.left = size.width * (received ? 0.8 : 0.2);
    caps.right = size.width * (received ? 0.2 : 0.8);
    return artwork.resizableImage(caps, ui::ImageResizingMode::Stretch);
}

std::shared_ptr<const ui::Image> VXMessageBubbleImage(unsigned messageDirection) {
    auto artwork = VXMessageBubbleArtwork(messageDirection);
    return artwork ? VXStretchableMessageBubble(*artwork, messageDirection) : nullptr;
}

std::shared_ptr<ui::ImageView> VXMakeMessageBubbleView(std::function<void()> onTap,
                                                        std::function<void(ui::GestureRecognizer&)> onLongPress) {
    auto bubble = std::make_shared<ui::ImageView>(ui::Rect{});
    bubble->addGestureRecognizer(std::make_shared<ui::LongPressGestureRecognizer>(std::move(onLongPress)));
    // onTap is called without a check, so it must hold a callable.
    auto tap = std::make_shared<ui::TapGestureRecognizer>([onTap = std::move(onTap)](ui::GestureRecognizer&) { onTap(); });
    tap->numberOfTapsRequired = 1;
    tap->numberOfTouchesRequired = 1;
    bubble->addGestureRecognizer(tap);
    bubble->setUserInteractionEnabled(true);
    return bubble;
}

void VXMessageCellLongTouch(VXMessageBaseCell& cell, const ui::GestureRecognizer& recognizer,
                            const std::shared_ptr<ui::View>& menuView) {
    // Without this test the menu would be requested again at the later states of the same press.
    if (recognizer.state() != ui::GestureState::Began) return;
    if (auto delegate = cell.delegate()) delegate->didLongTouchMessageCell(cell.model(), menuView);
}
