/*
 * Shows a telephone number at the right of its title and offers to call it on a tap. The content
 * label is the only store of the number: updateFrame measures it and onTel reads it back, so a
 * later setTitleContent changes what is dialled too.
 */
#include "im/kit/services/VXPublicServiceProfileTelCell.h"

#include <algorithm>

#include "platform/base/Telephone.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"

VXPublicServiceProfileTelCell::VXPublicServiceProfileTelCell() {
    setup();
}

void VXPublicServiceProfileTelCell::setup() {
    drawsSeparators = true;
    title_ = makeTitleLabel();
    content_ = makeTextLabel();
    content_->setTextAlignment(ui::TextAlignment::Right);
    contentView()->addSubview(title_);
    contentView()->addSubview(content_);
}

void VXPublicServiceProfileTelCell::setTitleContent(const std::string& title, const std::string& content) {
    title_->setText(title);
    content_->setText(content);
    // Setting an empty number later does not remove the recogniser; onTel's own check then stops
    // the tap.
    if (!content.empty()) reactToTaps([this] { onTel(); });
    updateFrame();
}

void VXPublicServiceProfileTelCell::updateFrame() {
    const double width = bounds().width();
    const ui::Size titleSize =
        measure(title_->text(), ui::Font::systemFont(18), {kTitleMaxWidth, kMaxHeight});
    title_->setFrame(ui::Rect::make(kTitleX, kTop, titleSize.width, titleSize.height));
    // A number measured 100 wide in a row of 375 starts at 375 - 100 - 28 = 247, leaving 28 free
    // at the right.
    const ui::Size number = measure(content_->text(), ui::Font::subheadline(), {width - 131, kMaxHeight});
    // Right of the title when it fits there, else under the title's start.
    if (number.width + kTextX < width)
        content_->setFrame(ui::Rect::make(width - number.width - 28, kTop, number.width, number.height));
    else
        content_->setFrame(ui::Rect::make(100, 8, number.width, number.height));
    setCellHeight(std::max(titleSize.height, number.height) + kVerticalMargins);
}

void VXPublicServiceProfileTelCell::onTel() {
    const std::string number = content_->text();
    if (number.empty()) return;
    // The number comes from the service: only what a number is made of reaches the dialler.
    const auto kept = base::telephone::dialledPart(number);
    // Without a diallable part nothing is opened, though the row still shows the text as it was
    // given.
    if (!kept) return;
    // On iOS the telprompt scheme asks the user before the call is placed.
    ui::Application::shared().openURL("telprompt://" + *kept);
}
