/*
 * Builds one row with a round portrait, a name and an info text side by side, and registers a
 * factory so the table can make such rows under a reuse identifier. The factory lays the row out
 * once; the list that fills a row later changes texts, picture, colours and accessory. The content
 * view holds the three subviews, while the cell keeps weak pointers to them.
 */
#include "Classes/Messaging/FriendListTableViewCell.h"

#include "Classes/Kit/forms/KQFormControls.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace {

constexpr double kFriendRowPortrait = 30;
constexpr double kFriendRowInset = 10;
// Texts start 50 points in: a 10-point inset, the 30-point portrait and another 10 as gap.
constexpr double kFriendRowTextLeft = kFriendRowInset * 2 + kFriendRowPortrait;

}  // namespace

FriendListTableViewCell::FriendListTableViewCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

std::shared_ptr<FriendListTableViewCell> FriendListTableViewCell::make(std::string reuseIdentifier) {
    auto cell = std::make_shared<FriendListTableViewCell>(std::move(reuseIdentifier));
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    auto& content = *cell->contentView();
    auto portrait = std::make_shared<ui::ImageView>();
    portrait->setAccessibilityLabel("imgView");
    // Centred in the row's height: (40 - 30) / 2 leaves 5 points above and below.
    portrait->setFrame(ui::Rect::make(kFriendRowInset, (kHeight - kFriendRowPortrait) / 2, kFriendRowPortrait,
                                      kFriendRowPortrait));
    // Half the side, 15 points, turns the square into a circle; the clipping below cuts the
    // picture to it.
    portrait->layer().cornerRadius = kFriendRowPortrait / 2;
    portrait->setClipsToBounds(true);
    portrait->setContentMode(ui::ContentMode::Center);
    content.addSubview(portrait);
    cell->imgView_ = portrait;
    // The name runs from 50 to 140, and the info starts at 145.
    cell->nameLab_ = KQFormControls::label(content, "nameLab", ui::Rect::make(kFriendRowTextLeft, 9, 90, 22),
                                           15, ui::Color::black());
    cell->infoLab_ =
        KQFormControls::label(content, "infoLab", ui::Rect::make(kFriendRowTextLeft + 95, 9, 200, 22), 13,
                              ui::Color::rgb255(130, 130, 130));
    return cell;
}

void FriendListTableViewCell::registerWithTable(ui::TableView& table) {
    table.registerClass([](const std::string& identifier) { return make(identifier); }, kReuseIdentifier);
}
