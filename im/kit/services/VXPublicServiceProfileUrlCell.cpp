/*
 * A title row that sizes itself to its text and hands a tap's link to a delegate it holds weakly,
 * so the row never keeps the delegate alive.
 */
#include "im/kit/services/VXPublicServiceProfileUrlCell.h"

#include "im/kit/services/VXPublicServiceProfileViewUrlDelegate.h"
#include "platform/ui/Label.h"

VXPublicServiceProfileUrlCell::VXPublicServiceProfileUrlCell() {
    setup();
}

void VXPublicServiceProfileUrlCell::setup() {
    title_ = makeTitleLabel();
    contentView()->addSubview(title_);
    setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
}

void VXPublicServiceProfileUrlCell::setTitleUrlDelegate(
    const std::string& title, const std::string& url,
    std::weak_ptr<VXPublicServiceProfileViewUrlDelegate> delegate) {
    title_->setText(title);
    urlString_ = url;
    delegate_ = std::move(delegate);
    // onTaped checks the link again, so a handler set for an earlier link does nothing once an
    // empty link replaces it.
    if (!urlString_.empty()) reactToTaps([this] { onTaped(); });
    updateFrame();
}

void VXPublicServiceProfileUrlCell::updateFrame() {
    const ui::Size titleSize =
        measure(title_->text(), ui::Font::systemFont(18), {kTitleMaxWidth, kMaxHeight});
    title_->setFrame(ui::Rect::make(kTitleX, kTop, titleSize.width, titleSize.height));
    // The row height follows the measured title, so updateFrame has to run after each change of
    // the text.
    setCellHeight(titleSize.height + kVerticalMargins);
}

void VXPublicServiceProfileUrlCell::onTaped() {
    if (urlString_.empty()) return;
    if (auto delegate = delegate_.lock()) delegate->gotoUrl(urlString_);
}
