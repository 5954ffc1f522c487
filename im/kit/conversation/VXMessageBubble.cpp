#include "im/kit/conversation/VXMessageBubble.h"

#include "im/kit/core/VXKitUtility.h"
#include "platform/ui/Image.h"

std::shared_ptr<const ui::Image> VXMessageBubbleImage(unsigned messageDirection) {
    const bool received = messageDirection == 2;
    auto image = VXKitUtility::imageNamed(received ? "chat_from_bg_normal" : "chat_to_bg_normal", "Vexaro.bundle");
    if (!image) return nullptr;
    const ui::Size size = image->size();
    ui::EdgeInsets caps;
    caps.top = size.height * 0.8;
    caps.bottom = size.height * 0.2;
    caps.left = size.width * (received ? 0.8 : 0.2);
    caps.right = size.width * (received ? 0.2 : 0.8);
    return image->resizableImage(caps);
}
