#include "Classes/Community/KQChooseRemindCell.h"

#include <algorithm>

#include "Classes/Kit/categories/UIImageView+KQLoadeRemoteImage.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

KQChooseRemindCell::KQChooseRemindCell()
    : ui::TableViewCell(ui::TableViewCellStyle::Subtitle, kReuseIdentifier) {}

std::shared_ptr<KQChooseRemindCell> KQChooseRemindCell::cellWithTableView(ui::TableView& table) {
    if (auto cell = std::dynamic_pointer_cast<KQChooseRemindCell>(
            table.dequeueReusableCellWithIdentifier(kReuseIdentifier)))
        return cell;
    return std::make_shared<KQChooseRemindCell>();
}

void KQChooseRemindCell::setModel(const KQRemindFansModel& model) {
    model_ = model;
    textLabel()->setText(model.userName);
    if (auto detail = detailTextLabel()) detail->setText(model.signature);
    if (auto portrait = imageView())
        KQLoadeRemoteImage::kq_setPortraitWithURLString(
            *portrait, model.userHeadPath, ui::ImageBox(kPortraitSide, kPortraitSide),
            KQLoadeRemoteImage::pictureOfUserType(model.userType));
    setAccessoryType(model.isSelected ? ui::TableViewCellAccessoryType::Checkmark
                                      : ui::TableViewCellAccessoryType::None);
}

void KQChooseRemindCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    // A circle a little smaller than the row, whatever size the picture came at.
    if (auto portrait = imageView(); portrait && portrait->image()) {
        const ui::Rect shown = portrait->frame();
        const double side = std::min({shown.width(), shown.height(), kPortraitSide});
        portrait->setFrame(ui::Rect::make(shown.x(), (bounds().height() - side) / 2, side, side));
        portrait->layer().cornerRadius = side / 2;
        portrait->setClipsToBounds(true);
    }
}
