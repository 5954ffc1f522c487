#include "Classes/Community/KQChooseRemindCell.h"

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
        KQLoadeRemoteImage::kq_setImageWithURLString(*portrait, model.userHeadPath,
                                                     ui::ImageBox(kPortraitSide, kPortraitSide));
    setAccessoryType(model.isSelected ? ui::TableViewCellAccessoryType::Checkmark
                                      : ui::TableViewCellAccessoryType::None);
}
