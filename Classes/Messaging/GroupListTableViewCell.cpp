/*
 * Builds one row for a group and fills it from a GroupModel. The make function creates the cell,
 * lays its portrait and three labels out once with fixed frames, and leaves the cell weak
 * references to them. The table gets the same factory through registerWithTable, and show then
 * writes a group into whatever cell it is called on. Because cells are reused, show writes a value
 * for absent fields too.
 */
#include "Classes/Messaging/GroupListTableViewCell.h"

#include "Classes/Kit/categories/UIImageView+KQLoadeRemoteImage.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Messaging/GroupModel.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace {

constexpr double kGroupRowPortrait = 44;
constexpr double kGroupRowInset = 10;
// Inset, portrait, inset: 10 + 44 + 10 puts the text at x = 64.
constexpr double kGroupRowTextLeft = kGroupRowInset * 2 + kGroupRowPortrait;
constexpr double kGroupRowCountWidth = 70;
constexpr double kGroupRowWidth = 375;

}  // namespace

GroupListTableViewCell::GroupListTableViewCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

std::shared_ptr<GroupListTableViewCell> GroupListTableViewCell::make(std::string reuseIdentifier) {
    auto cell = std::make_shared<GroupListTableViewCell>(std::move(reuseIdentifier));
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    auto& content = *cell->contentView();
    auto portrait = std::make_shared<ui::ImageView>();
    portrait->setAccessibilityLabel("imgView");
    portrait->setFrame(ui::Rect::make(kGroupRowInset, (kHeight - kGroupRowPortrait) / 2, kGroupRowPortrait,
                                      kGroupRowPortrait));
    portrait->setContentMode(ui::ContentMode::ScaleAspectFill);
    // Half the side, 22 of 44, makes the square a circle; clipping to bounds is needed as well, or
    // the picture would keep its corners.
    portrait->layer().cornerRadius = kGroupRowPortrait / 2;
    portrait->setClipsToBounds(true);
    portrait->setBackgroundColor(ui::Color::groupTableViewBackground());
    content.addSubview(portrait);
    cell->imgView_ = portrait;
    // 375 - 64 - 70 - 20 = 221, so the name ends at 285, ten points before the count starts at
    // 295. The introduction sits below the count and can use its width too, 291 in all.
    const double textWidth = kGroupRowWidth - kGroupRowTextLeft - kGroupRowCountWidth - 2 * kGroupRowInset;
    cell->nameLab_ = KQFormControls::label(
        content, "nameLab", ui::Rect::make(kGroupRowTextLeft, 9, textWidth, 22), 15, ui::Color::black());
    cell->introLab_ = KQFormControls::label(
        content, "introLab", ui::Rect::make(kGroupRowTextLeft, 32, textWidth + kGroupRowCountWidth, 20), 13,
        ui::Color::rgb255(130, 130, 130));
    auto count = KQFormControls::label(
        content, "memberCountLab",
        ui::Rect::make(kGroupRowWidth - kGroupRowInset - kGroupRowCountWidth, 9, kGroupRowCountWidth, 22), 13,
        ui::Color::rgb255(130, 130, 130));
    count->setTextAlignment(ui::TextAlignment::Right);
    cell->memberCountLab_ = count;
    return cell;
}

void GroupListTableViewCell::registerWithTable(ui::TableView& table) {
    table.registerClass([](const std::string& identifier) { return make(identifier); }, kReuseIdentifier);
}

void GroupListTableViewCell::show(const GroupModel& group) {
    if (auto label = nameLab()) label->setText(group.GroupName.value_or(""));
    if (auto label = introLab()) label->setText(group.Info.value_or(""));
    // With 12 members and a capacity of 200 this reads "12/200"; an absent number leaves its side
    // of the slash empty.
    if (auto label = memberCountLab())
        label->setText(group.ItemCount.value_or("") + "/" + group.TotalCount.value_or(""));
    if (auto portrait = imgView()) {
        KQLoadeRemoteImage::kq_setPortraitWithURLString(*portrait, group.GroupHeadPath.value_or(""),
                                                        ui::ImageBox(portrait->frame().size),
                                                        KQLoadeRemoteImage::PictureOf::Group);
    }
}
