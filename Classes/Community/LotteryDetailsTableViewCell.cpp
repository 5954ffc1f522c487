/*
 * Lays out five centred labels side by side as fractions of the row's width. The constructor
 * creates them without frames, and layoutSubviews gives them their places, so the columns follow
 * each change of the content view's size.
 */
#include "Classes/Community/LotteryDetailsTableViewCell.h"

#include <array>

#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

namespace {

// Each column's share of the row's width, in column order.
constexpr std::array<double, 5> kColumnShares = {0.24, 0.24, 0.22, 0.15, 0.15};

}  // namespace

LotteryDetailsTableViewCell::LotteryDetailsTableViewCell()
    : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {
    selectionStyle = ui::TableViewCellSelectionStyle::None;
    auto content = contentView();
    auto column = [&](const char* outlet) {
        auto label = std::make_shared<ui::Label>();
        label->setAccessibilityLabel(outlet);
        label->setFont(ui::Font::systemFont(11));
        label->setTextAlignment(ui::TextAlignment::Center);
        label->setNumberOfLines(2);
        content->addSubview(label);
        return label;
    };
    timeLab = column("timeLab");
    nameLab = column("nameLab");
    numLab = column("numLab");
    countLab = column("countLab");
    handOutLab = column("handOutLab");
}

void LotteryDetailsTableViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const ui::Rect bounds = contentView()->bounds();
    double x = 0;
    std::size_t index = 0;
    // This order has to match kColumnShares. At a width of 320 the columns are 76.8, 76.8, 70.4,
    // 48 and 48.
    for (const auto& outlet : {timeLab, nameLab, numLab, countLab, handOutLab}) {
        const double width = bounds.width() * kColumnShares[index++];
        if (auto label = outlet.lock()) label->setFrame(ui::Rect::make(x, 0, width, bounds.height()));
        // Advances even when a label is gone, so the columns after it keep their places.
        x += width;
    }
}
