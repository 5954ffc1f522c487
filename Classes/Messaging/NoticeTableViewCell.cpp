/*
 * Builds the cell in two steps: the constructor makes a bare one, then make adds the portrait and
 * three labels at fixed positions. The table gets make as its factory, so the cells it creates
 * through this registration come complete.
 */
#include "Classes/Messaging/NoticeTableViewCell.h"

#include "Classes/Kit/forms/KQFormControls.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace {

constexpr double kPortrait = 45;
constexpr double kNoticeInset = 10;
// Inset, portrait, inset: 10 + 45 + 10 = 65, the left edge shared by the name and the message.
constexpr double kTextLeft = kNoticeInset * 2 + kPortrait;

}  // namespace

NoticeTableViewCell::NoticeTableViewCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

std::shared_ptr<NoticeTableViewCell> NoticeTableViewCell::make(std::string reuseIdentifier) {
    auto cell = std::make_shared<NoticeTableViewCell>(std::move(reuseIdentifier));
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    auto& content = *cell->contentView();
    auto portrait = std::make_shared<ui::ImageView>();
    portrait->setAccessibilityLabel("imgView");
    portrait->setFrame(ui::Rect::make(kNoticeInset, (kHeight - kPortrait) / 2, kPortrait, kPortrait));
    // Round, whatever picture comes.
    portrait->layer().cornerRadius = kPortrait / 2;
    // The corner radius shapes the layer; clipping is what cuts the picture to that circle.
    portrait->setClipsToBounds(true);
    content.addSubview(portrait);
    cell->imgView_ = portrait;
    const ui::Color grey = ui::Color::rgb255(130, 130, 130);
    cell->nameLab_ = KQFormControls::label(content, "nameLab", ui::Rect::make(kTextLeft, 10, 110, 22), 15,
                                           ui::Color::black());
    cell->actionLab_ =
        KQFormControls::label(content, "actionLab", ui::Rect::make(kTextLeft + 115, 10, 180, 22), 13, grey);
    // Laid out for a width of 375: 375 - 65 - 10 leaves 300 for the message, whatever the cell's
    // real width.
    cell->infoLab_ = KQFormControls::label(
        content, "infoLab", ui::Rect::make(kTextLeft, 36, 375 - kTextLeft - kNoticeInset, 20), 13, grey);
    return cell;
}

void NoticeTableViewCell::registerWithTable(ui::TableView& table) {
    table.registerClass([](const std::string& identifier) { return make(identifier); }, kReuseIdentifier);
}
