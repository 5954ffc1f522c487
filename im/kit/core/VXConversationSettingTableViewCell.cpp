#include "im/kit/core/VXConversationSettingTableViewCell.h"

#include <algorithm>

#include "platform/ui/ImageView.h"

namespace {

// The rows draw their own title: the standard label and image stay out of the way of touches.
void hideStandardViews(ui::TableViewCell& cell) {
    cell.textLabel()->setHidden(true);
    cell.imageView()->setHidden(true);
}

}  // namespace

VXConversationSettingTableViewCell::VXConversationSettingTableViewCell(ui::Rect frame)
    : ui::TableViewCell(ui::TableViewCellStyle::Default) {
    if (frame.size.width > 0) setFrame(frame);
    selectionStyle = ui::TableViewCellSelectionStyle::None;
    hideStandardViews(*this);
    label = std::make_shared<ui::Label>();
    label->setUserInteractionEnabled(false);
    label->setTextAlignment(ui::TextAlignment::Left);
    contentView()->addSubview(label);
    swich = std::make_shared<ui::Switch>();
    contentView()->addSubview(swich);
}

void VXConversationSettingTableViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const ui::Rect b = contentView()->bounds();
    const double switchWidth = 35;
    const double switchHeight = 33;
    const double switchX = b.size.width - 20 - switchWidth;
    swich->setFrame(ui::Rect::make(switchX, (b.size.height - switchHeight) / 2, switchWidth, switchHeight));
    label->setFrame(ui::Rect::make(16, (b.size.height - 30) / 2, std::max(0.0, switchX - 16), 30));
}

VXConversationSettingClearMessageCell::VXConversationSettingClearMessageCell(ui::Rect frame)
    : ui::TableViewCell(ui::TableViewCellStyle::Default) {
    if (frame.size.width > 0) setFrame(frame);
    hideStandardViews(*this);
    touchBtn = std::make_shared<ui::Button>();
    contentView()->addSubview(touchBtn);
    nameLabel = std::make_shared<ui::Label>();
    nameLabel->setUserInteractionEnabled(false);
    nameLabel->setTextAlignment(ui::TextAlignment::Left);
    contentView()->addSubview(nameLabel);
}

void VXConversationSettingClearMessageCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const ui::Rect b = contentView()->bounds();
    touchBtn->setFrame(ui::Rect::make(0, 0, b.size.width, 44));
    nameLabel->setFrame(ui::Rect::make(16, (b.size.height - 30) / 2, std::max(0.0, b.size.width - 36), 30));
}
