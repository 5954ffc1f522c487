/*
 * Shows one photo of the picker's grid, filling the cell, with a check mark laid over its bottom
 * right corner. The picture follows the content view's bounds, while the mark is placed by
 * constraints that are resolved again on each layout pass.
 */
#include "im/kit/conversation/VXImagePickerCollectionViewCell.h"

#include "im/kit/core/VXKitUtility.h"
#include "platform/ui/ImageView.h"

VXImagePickerCollectionViewCell::VXImagePickerCollectionViewCell(ui::Rect frame)
    : ui::CollectionViewCell(frame) {
    imageView_ = std::make_shared<ui::ImageView>(ui::Rect::make(0, 0, frame.width(), frame.height()));
    imageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
    imageView_->setClipsToBounds(true);
    imageView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    contentView()->addSubview(imageView_);

    selectImage_ = std::make_shared<ui::ImageView>(checkMark(false));
    selectImage_->setAlpha(kCheckMarkAlpha);
    contentView()->addSubview(selectImage_);
    const ui::LayoutViews views{{"_selectImage", selectImage_}};
    // The name inside the format string has to match the key in views. The 22 is written out here,
    // so a change to kCheckMarkSide does not reach it.
    vConstraints = constraints_.addFormat("V:[_selectImage(22)]-0-|", views).ids;
    hConstraints = constraints_.addFormat("H:[_selectImage(22)]-0-|", views).ids;
}

std::shared_ptr<const ui::Image> VXImagePickerCollectionViewCell::checkMark(bool selected) {
    return VXKitUtility::imageNamed(selected ? "selected" : "deselect", kVexaroResourceBundle);
}

void VXImagePickerCollectionViewCell::setSelected(bool selected) {
    ui::CollectionViewCell::setSelected(selected);
    selectImage_->setImage(checkMark(selected));
}

void VXImagePickerCollectionViewCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    imageView_->setFrame(contentView()->bounds());
    constraints_.layout(*contentView());
}
