#include "im/kit/conversation/VXOldMessageNotificationMessageCell.h"

#include <cmath>

#include "im/kit/conversation/VXTipLabel.h"
#include "im/kit/core/VXKitUtility.h"
#include "platform/ui/TextLayout.h"

namespace {

ui::Color dividerGrey(double alpha = 1) {
    return ui::Color::rgb255(187, 187, 187, alpha);
}

}  // namespace

VXOldMessageNotificationMessageCell::VXOldMessageNotificationMessageCell(ui::Rect frame)
    : VXMessageBaseCell(frame) {
    tipMessageLabel_ = std::make_shared<VXTipLabel>();
    tipMessageLabel_->setMarginInsets({0.5, 0.5, 0.5, 0.5});
    tipMessageLabel_->setTextColor(dividerGrey());
    tipMessageLabel_->setNumberOfLines(0);
    tipMessageLabel_->setLineBreakMode(ui::LineBreakMode::CharWrap);
    tipMessageLabel_->setTextAlignment(ui::TextAlignment::Center);
    tipMessageLabel_->setFont(ui::Font::systemFont(12.5));
    tipMessageLabel_->layer().cornerRadius = 5;
    tipMessageLabel_->setClipsToBounds(true);
    baseContentView()->addSubview(tipMessageLabel_);

    leftView_ = std::make_shared<ui::View>();
    leftView_->setBackgroundColor(dividerGrey());
    leftView_->setAlpha(0.5);
    baseContentView()->addSubview(leftView_);
    rightView_ = std::make_shared<ui::View>();
    rightView_->setBackgroundColor(dividerGrey());
    rightView_->setAlpha(0.5);
    baseContentView()->addSubview(rightView_);
}

double VXOldMessageNotificationMessageCell::labelWiden(const VXTipLabel& label) const {
    return ui::boundingSize(label.text(), ui::Font::systemFont(14), {2000, label.frame().height()},
                            ui::StringDrawingUsesLineFragmentOrigin)
        .width;
}

void VXOldMessageNotificationMessageCell::setDataModel(const std::shared_ptr<VXMessageModel>& model) {
    VXMessageBaseCell::setDataModel(model);
    tipMessageLabel_->setText(VXKitLocalizedString("HistoryMessageTip"));
    // The limit comes from the larger font, so the notice stays on one line.
    const double limit = labelWiden(*tipMessageLabel_);
    const ui::Size measured = measureText(tipMessageLabel_->text(), ui::Font::systemFont(12.5), {limit, 0});
    const double lw = std::ceil(static_cast<float>(measured.width)) + 10;
    const double lh = std::ceil(static_cast<float>(measured.height)) + 6;
    const double width = baseContentView()->bounds().width();
    const ui::Rect label = ui::Rect::make((width - lw) / 2, 10, lw, lh);
    tipMessageLabel_->setFrame(label);
    const double y = label.midY() - 0.5;
    leftView_->setFrame(ui::Rect::make(10, y, label.minX() - 17, 1));
    rightView_->setFrame(ui::Rect::make(label.maxX() + 7, y, width - 7 - label.maxX() - 10, 1));
}
