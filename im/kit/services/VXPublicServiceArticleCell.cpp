/*
 * Gives article cells a rounded white card and turns a finished tap on the cell into a call of
 * tapped(), which the subclass defines.
 */
#include "im/kit/services/VXPublicServiceArticleCell.h"

#include "platform/ui/GestureRecognizer.h"

VXPublicServiceArticleCell::VXPublicServiceArticleCell(ui::Rect frame) : VXMessageBaseCell(frame) {
    container_ = std::make_shared<ui::View>();
    container_->setBackgroundColor(ui::Color::white());
    container_->layer().cornerRadius = 4;
    container_->setClipsToBounds(true);
    baseContentView()->addSubview(container_);
}

void VXPublicServiceArticleCell::setDataModel(const std::shared_ptr<VXMessageModel>& model) {
    VXMessageBaseCell::setDataModel(model);
    if (tap_) return;
    // The cell owns the recognizer through tap_, so a strong capture would form a cycle and the
    // cell would never be freed. Inside the constructor weak_from_this() would still be empty, so
    // the handler is attached here.
    std::weak_ptr<ui::View> weakSelf = weak_from_this();
    tap_ = std::make_shared<ui::TapGestureRecognizer>([weakSelf](ui::GestureRecognizer& recognizer) {
        auto self = std::static_pointer_cast<VXPublicServiceArticleCell>(weakSelf.lock());
        if (self && recognizer.state() == ui::GestureState::Ended) self->tapped();
    });
    addGestureRecognizer(tap_);
}
