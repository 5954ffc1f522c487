/*
 * Shows a title and text and passes the stored link to a weakly held delegate when tapped. The
 * setter stores everything first, then arranges the tap and lays the row out from the labels'
 * texts.
 */
#include "im/kit/services/VXPublicServiceProfileOwnerCell.h"

#include "im/kit/services/VXPublicServiceProfileViewUrlDelegate.h"
#include "platform/ui/Label.h"

VXPublicServiceProfileOwnerCell::VXPublicServiceProfileOwnerCell() {
    setup();
}

void VXPublicServiceProfileOwnerCell::setup() {
    drawsSeparators = true;
    title_ = makeTitleLabel();
    content_ = makeTextLabel();
    contentView()->addSubview(title_);
    contentView()->addSubview(content_);
    setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
}

void VXPublicServiceProfileOwnerCell::setTitleContentUrlDelegate(
    const std::string& title, const std::string& content, const std::string& url,
    std::weak_ptr<VXPublicServiceProfileViewUrlDelegate> delegate) {
    title_->setText(title);
    content_->setText(content);
    urlString_ = url;
    delegate_ = std::move(delegate);
    // The raw this holds because the base's tap handler locks the row before running the action.
    if (!urlString_.empty()) reactToTaps([this] { onTaped(); });
    updateFrame();
}

void VXPublicServiceProfileOwnerCell::updateFrame() {
    // Measured in the subheadline style, shown in the label's own font.
    layOutTitleAndText(*title_, *content_, ui::Font::subheadline());
}

void VXPublicServiceProfileOwnerCell::onTaped() {
    // Needed when a row that had a link is set again without one: the recogniser stays attached
    // and still calls here.
    if (urlString_.empty()) return;
    if (auto delegate = delegate_.lock()) delegate->gotoUrl(urlString_);
}
