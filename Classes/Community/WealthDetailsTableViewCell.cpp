/*
 * Lays out one row of three centred labels and fills it either as a history entry or as the column
 * header. The constructor makes the labels once and adds them to the content view, which owns them
 * while the cell keeps weak pointers; layoutSubviews gives them their frames. Both show methods
 * set the same texts, amount colour and background, so a reused cell keeps nothing of its previous
 * row.
 */
#include "Classes/Community/WealthDetailsTableViewCell.h"

#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

namespace {

// The caller may keep the returned pointer weakly, because content holds the label from addSubview
// on.
std::shared_ptr<ui::Label> column(ui::View& content, const char* outlet) {
    auto label = std::make_shared<ui::Label>();
    label->setAccessibilityLabel(outlet);
    label->setFont(ui::Font::systemFont(12));
    label->setTextAlignment(ui::TextAlignment::Center);
    content.addSubview(label);
    return label;
}

}  // namespace

WealthDetailsTableViewCell::WealthDetailsTableViewCell()
    : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {
    selectionStyle = ui::TableViewCellSelectionStyle::None;
    auto content = contentView();
    timeLab = column(*content, "timeLab");
    typeLab = column(*content, "typeLab");
    numLab = column(*content, "numLab");
}

void WealthDetailsTableViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const ui::Rect bounds = contentView()->bounds();
    // The time takes the widest column: a date and a time of day.
    const double timeWidth = bounds.width() * 0.45;
    // The two other columns share what is left: at a width of 320 the time takes 144 and the
    // others 88 each, starting at 144 and 232.
    const double otherWidth = (bounds.width() - timeWidth) / 2;
    if (auto label = timeLab.lock()) label->setFrame(ui::Rect::make(0, 0, timeWidth, bounds.height()));
    if (auto label = typeLab.lock())
        label->setFrame(ui::Rect::make(timeWidth, 0, otherWidth, bounds.height()));
    if (auto label = numLab.lock())
        label->setFrame(ui::Rect::make(timeWidth + otherWidth, 0, otherWidth, bounds.height()));
}

void WealthDetailsTableViewCell::showMovement(const std::string& time, const std::string& kind,
                                              const std::string& amount, int row) {
    if (auto label = timeLab.lock()) label->setText(time);
    if (auto label = typeLab.lock()) label->setText(kind);
    if (auto label = numLab.lock()) {
        label->setText(amount);
        label->setTextColor(amount.starts_with("+") ? ui::Color::rgb255(19, 181, 177) : ui::Color::black());
    }
    setBackgroundColor(row % 2 == 1 ? ui::Color::rgb255(247, 248, 249) : ui::Color::white());
}

void WealthDetailsTableViewCell::showColumnTitles() {
    if (auto label = timeLab.lock()) label->setText("时间");
    if (auto label = typeLab.lock()) label->setText("类别");
    if (auto label = numLab.lock()) {
        label->setText("收入/支出");
        label->setTextColor(ui::Color::black());
    }
    setBackgroundColor(ui::Color::rgb255(237, 238, 239));
}
