/*
 * Lays out a caption and a grid of option buttons, and offers static helpers that set which button
 * of a group is selected. heightFor() lets the host size the row without a cell, so it must agree
 * with layoutSubviews(), which places the buttons from the same constants. The helpers take the
 * group as an argument and keep no state: the selection lives in the buttons themselves.
 */
#include "Classes/Jobs/KQFilterButtonGroupCell.h"

#include <algorithm>

#include "Classes/Jobs/KQFilterOptionButton.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

std::shared_ptr<KQFilterButtonGroupCell> KQFilterButtonGroupCell::make(
    const std::string& caption, const std::vector<std::string>& titles) {
    auto cell = std::make_shared<KQFilterButtonGroupCell>();
    cell->build(caption, titles);
    return cell;
}

void KQFilterButtonGroupCell::build(const std::string& caption, const std::vector<std::string>& titles) {
    selectionStyle = ui::TableViewCellSelectionStyle::None;
    auto& content = *contentView();
    captionLabel = std::make_shared<ui::Label>();
    captionLabel->setFont(ui::Font::systemFont(14));
    captionLabel->setTextColor(ui::Color::rgb255(51, 51, 51));
    captionLabel->setText(caption);
    content.addSubview(captionLabel);
    for (const std::string& title : titles) {
        auto button = KQFilterOptionButton::withTitle(title);
        content.addSubview(button);
        buttons.push_back(button);
    }
}

double KQFilterButtonGroupCell::heightFor(size_t count) {
    // Rounds up to whole rows: 5 buttons give (5 + 3) / 4 = 2, and none give 0.
    const size_t rows = (count + kColumns - 1) / kColumns;
    // For 5 buttons: 10 + 20 + 10 + 2 * 30 + 10 + 12 = 122. The test on rows matters because the
    // type is unsigned: 0 - 1 would wrap to a huge number.
    return kCaptionTop + kCaptionHeight + kGap + double(rows) * KQFilterOptionButton::kHeight +
           double(rows > 0 ? rows - 1 : 0) * kGap + kBottom;
}

void KQFilterButtonGroupCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    captionLabel->setFrame(ui::Rect::make(kMargin, kCaptionTop, width - 2 * kMargin, kCaptionHeight));
    // At width 375 each button gets (375 - 30 - 30) / 4 = 78.75; a cell not yet given a width gets
    // 0 instead of a negative size.
    const double buttonWidth = std::max(0.0, (width - 2 * kMargin - (kColumns - 1) * kGap) / kColumns);
    const double top = kCaptionTop + kCaptionHeight + kGap;
    for (size_t i = 0; i < buttons.size(); ++i) {
        // Button 5 lands in column 1, row 1, at y = 40 + 40 = 80; with its height of 30 and the
        // bottom room of 12 this ends at the 122 of heightFor().
        const double column = double(i % kColumns), row = double(i / kColumns);
        buttons[i]->setFrame(ui::Rect::make(kMargin + column * (buttonWidth + kGap),
                                            top + row * (KQFilterOptionButton::kHeight + kGap), buttonWidth,
                                            KQFilterOptionButton::kHeight));
    }
}

void KQFilterButtonGroupCell::choose(const std::vector<std::shared_ptr<ui::Button>>& group,
                                     ui::Button& chosen) {
    // Clearing comes first, since the chosen button is normally in the group and would otherwise
    // be cleared again.
    for (const auto& button : group) button->setSelected(false);
    chosen.setSelected(true);
}

bool KQFilterButtonGroupCell::selectTitled(const std::vector<std::shared_ptr<ui::Button>>& group,
                                           const std::string& title) {
    bool matched = false;
    // No early exit on a match: the remaining buttons must still be deselected. Equal titles are
    // all selected, and an unknown title leaves the group with no selection and returns false.
    for (const auto& button : group) {
        const bool match = button->titleForState(ui::ControlStateNormal) == title;
        button->setSelected(match);
        matched = matched || match;
    }
    return matched;
}

bool KQFilterButtonGroupCell::selectTagged(const std::vector<std::shared_ptr<ui::Button>>& group, int tag) {
    bool matched = false;
    for (const auto& button : group) {
        // Buttons sharing a tag are selected together, so tags should be distinct within a group.
        const bool match = button->tag() == tag;
        button->setSelected(match);
        matched = matched || match;
    }
    return matched;
}
