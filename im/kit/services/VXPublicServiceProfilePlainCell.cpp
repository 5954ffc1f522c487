/*
 * Shows a title beside a longer text; the row has no height until setTitleContent fills both
 * labels and has the base class measure them.
 */
#include "im/kit/services/VXPublicServiceProfilePlainCell.h"

#include "platform/ui/Label.h"

VXPublicServiceProfilePlainCell::VXPublicServiceProfilePlainCell() {
    setup();
}

void VXPublicServiceProfilePlainCell::setup() {
    drawsSeparators = true;
    title_ = makeTitleLabel();
    content_ = makeTextLabel();
    contentView()->addSubview(title_);
    contentView()->addSubview(content_);
}

void VXPublicServiceProfilePlainCell::setTitleContent(const std::string& title, const std::string& content) {
    title_->setText(title);
    content_->setText(content);
    updateFrame();
}

void VXPublicServiceProfilePlainCell::updateFrame() {
    // The same size 14 that makeTextLabel gives the label, so measured and drawn text agree.
    layOutTitleAndText(*title_, *content_, ui::Font::systemFont(14));
}
