/*
 * Wraps an image button in a bar item: the action is attached first, then the images are set, and
 * the frame is sized last because it depends on them. An empty action makes a tap do nothing.
 */
#include "Classes/Kit/categories/UIBarButtonItem+Extension.h"

#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace Extension {

std::shared_ptr<ui::BarButtonItem> itemWithTarget(const void* target, std::function<void()> action,
                                                  const std::string& image, const std::string& highImage) {
    auto button = ui::Button::make(ui::ButtonType::Custom);
    button->addTarget(target, ui::ControlEventTouchUpInside, [action = std::move(action)](ui::Control&) {
        if (action) action();
    });
    button->setImage(ui::Image::named(image), ui::ControlStateNormal);
    button->setImage(ui::Image::named(highImage), ui::ControlStateHighlighted);
    ui::Rect frame = button->frame();
    // The new button is not highlighted, so this is the normal image; without one the button gets
    // a zero size.
    if (auto current = button->currentImage()) {
        frame.size = current->size();
    } else {
        frame.size = {};
    }
    button->setFrame(frame);
    return ui::BarButtonItem::withCustomView(button);
}

}  // namespace Extension
