/*
 * Shows one fixed localized notice in place of the message, measured and centred again each time a
 * model is set.
 */
#include "im/kit/conversation/VXUnknownMessageCell.h"

#include <cmath>

#include "im/kit/conversation/VXTipLabel.h"
#include "im/kit/core/VXKitUtility.h"

VXUnknownMessageCell::VXUnknownMessageCell(ui::Rect frame) : VXMessageBaseCell(frame) {
    messageLabel_ = VXTipLabel::greyTipLabel();
    messageLabel_->setMarginInsets({0.5, 0.5, 0.5, 0.5});
    baseContentView()->addSubview(messageLabel_);
}

void VXUnknownMessageCell::setDataModel(const std::shared_ptr<VXMessageModel>& model) {
    VXMessageBaseCell::setDataModel(model);
    messageLabel_->setText(VXKitLocalizedString("unknown_message_cell_tip"), false);
    const double width = baseContentView()->bounds().width();
    const ui::Size measured = measureText(messageLabel_->text(), ui::Font::systemFont(12.5), {width - 60, 0});
    // Narrowing to float drops tiny excesses before rounding up: 100.00000001 becomes 100, not
    // 101, so the label is 105 wide. In a content width of 375 it then starts at x = 135.
    const double lw = std::ceil(static_cast<float>(measured.width)) + 5;
    const double lh = std::ceil(static_cast<float>(measured.height)) + 5;
    messageLabel_->setFrame(ui::Rect::make((width - lw) / 2, 10, lw, lh));
}
