#include "im/kit/conversation/VXAlbumListCell.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

void VXAlbumListCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    auto image = imageView();
    auto text = textLabel();
    if (!image || !text) return;
    const ui::Rect poster = image->frame();
    image->setFrame(ui::Rect::make(0, 0, poster.width(), poster.height()));
    const ui::Rect label = text->frame();
    text->setFrame(ui::Rect::make(poster.width() + kTextGap, label.y(), label.width(), label.height()));
}
