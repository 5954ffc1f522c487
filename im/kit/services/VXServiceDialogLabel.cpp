/*
 * Builds a new centred label on each call; the caller still has to add it to a view.
 */
#include "im/kit/services/VXServiceDialogLabel.h"

#include "platform/ui/Label.h"

std::shared_ptr<ui::Label> VXServiceDialogLabel(ui::Rect frame, const std::string& text) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setText(text);
    return label;
}
