/*
 * Forwards the search key to a search item that is made with the row's frame but not added to the
 * row.
 */
#include "im/kit/services/VXPublicServiceSearchHintCell.h"

#include "im/kit/services/VXSearchItemView.h"

VXPublicServiceSearchHintCell::VXPublicServiceSearchHintCell(ui::Rect frame)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, "") {
    setFrame(frame);
    item_ = std::make_shared<VXSearchItemView>(frame);
}

void VXPublicServiceSearchHintCell::setSearchKey(const std::string& key) {
    item_->setKeyContent(key);
}
