#include "im/kit/conversation/VXAlbumListCell.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

void VXAlbumListCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    auto image = imageView();
    auto text = textLabel();
    if (!image || !text) return;
    // A poster taller than the row is shown scaled down to the row's height, as the standard
    // row shows its picture; it never spills over the rows below.
    ui::Size poster = image->frame().size;
    const double rowHeight = bounds().height();
    if (poster.height > rowHeight && poster.height > 0) {
        poster = {poster.width * rowHeight / poster.height, rowHeight};
    }
    image->setFrame(ui::Rect::make(0, 0, poster.width, poster.height));
    const ui::Rect label = text->frame();
    text->setFrame(ui::Rect::make(poster.width + kTextGap, label.y(), label.width(), label.height()));
}
