/*
 * Shows the welfare options as a grid of toggle buttons inside one static table cell and writes
 * the selected ones back to the form below. viewDidLoad reads the text set beforehand and selects
 * the matching buttons; from then on the buttons' selected state is the only record of the choice.
 * btnClick changes that state, selectedText reads it, and save stores the text and pops.
 */
#include "Classes/Company/KQChooseFuliController.h"

#include <algorithm>

#include "Classes/Company/KQEditsPositionInfo.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/models/KQPositionInfoModel.h"
#include "Classes/Kit/widgets/KQTheme.h"
#include "platform/base/Text.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace {

constexpr int kColumns = 3;
constexpr double kBenefitMargin = 15;
constexpr double kBenefitGap = 10;
constexpr double kButtonHeight = 32;

}  // namespace

const std::vector<std::string>& KQChooseFuliController::options() {
    // The order fixes both a button's place in the grid and a title's place in the saved text. The
    // titles themselves are stored, so rewording one stops it matching records that hold the old
    // wording.
    static const std::vector<std::string> titles{"五险一金", "包吃住",   "包住",     "交通补贴",
                                                 "周末双休", "带薪年假", "年终奖",   "绩效奖金",
                                                 "节日福利", "员工折扣", "定期体检", "加班补助"};
    return titles;
}

KQChooseFuliController::KQChooseFuliController() : ui::TableViewController(ui::TableViewStyle::Plain) {}

void KQChooseFuliController::viewDidLoad() {
    setTitle(kTitle);
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withTitle(
        "确定",
        [run = KQFormControls::action(*this, &KQChooseFuliController::save)](ui::BarButtonItem&) { run(); }));
    auto table = tableView();
    table->separatorStyle = ui::TableViewCellSeparatorStyle::SingleLine;
    table->separatorColor = ui::Color::groupTableViewBackground();
    table->separatorInset = kNoInsets;
    table->layoutMargins = kNoInsets;

    const double width = table->bounds().width();
    // Three buttons, two gaps and two margins fill the width: at 320 this is (320 - 30 - 20) / 3 =
    // 90.
    const double buttonWidth = (width - 2 * kBenefitMargin - (kColumns - 1) * kBenefitGap) / kColumns;
    // Rounds up, so that a last row that is not full still counts: 12 options give 4 rows, 13
    // would give 5.
    const int rows = int((options().size() + kColumns - 1) / kColumns);
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, std::string());
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    // Read once, so setStr has to come before the view loads. A title that matches no option
    // selects nothing and is missing from the text that save writes.
    const std::vector<std::string> chosen = base::text::split(str_, ",");
    for (size_t i = 0; i < options().size(); ++i) {
        // With buttons 90 wide, option 4 falls in column 1 of row 1, at x = 15 + 100 = 115 and y =
        // 15 + 42 = 57.
        const double x = kBenefitMargin + double(i % kColumns) * (buttonWidth + kBenefitGap);
        const double y = kBenefitMargin + double(i / kColumns) * (kButtonHeight + kBenefitGap);
        auto button =
            KQFormControls::button(*cell->contentView(), options()[i],
                                   ui::Rect::make(x, y, buttonWidth, kButtonHeight), options()[i], nullptr);
        button->addTarget(this, ui::ControlEventTouchUpInside,
                          KQFormControls::action(*this, &KQChooseFuliController::btnClick));
        button->titleLabel()->setFont(ui::Font::systemFont(14));
        button->setTitleColor(ui::Color::rgb255(102, 102, 102));
        button->setTitleColor(ui::Color::white(), ui::ControlStateSelected);
        button->layer().borderWidth = 1;
        button->layer().borderColor = KQThemeColor();
        button->layer().cornerRadius = 4;
        button->setSelected(std::find(chosen.begin(), chosen.end(), options()[i]) != chosen.end());
        // The title has a colour for the selected state, but the background is set by hand;
        // btnClick has to repeat this choice after each toggle.
        button->setBackgroundColor(button->isSelected() ? KQThemeColor() : ui::Color::white());
        btns_.push_back(button);
    }
    addStaticSection();
    // The cell is exactly as high as the grid: four rows give 30 + 4 * 32 + 3 * 10 = 188.
    addStaticCell(cell, 2 * kBenefitMargin + rows * kButtonHeight + (rows - 1) * kBenefitGap);
}

void KQChooseFuliController::tableViewWillDisplayCellForRowAtIndexPath(ui::TableView&,
                                                                       ui::TableViewCell& cell,
                                                                       const ui::IndexPath&) {
    cell.separatorInset = kNoInsets;
    cell.layoutMargins = kNoInsets;
}

void KQChooseFuliController::btnClick(ui::Control& sender) {
    sender.setSelected(!sender.isSelected());
    sender.setBackgroundColor(sender.isSelected() ? KQThemeColor() : ui::Color::white());
}

std::string KQChooseFuliController::selectedText() const {
    std::string text;
    for (const auto& button : btns_) {
        if (!button->isSelected()) continue;
        // The comma goes in front of every title but the first one found, so no selection gives an
        // empty text.
        if (!text.empty()) text += ",";
        text += button->currentTitle().value_or("");
    }
    return text;
}

void KQChooseFuliController::save() {
    auto navigation = navigationController();
    if (!navigation) return;
    const auto stack = navigation->viewControllers();
    // With fewer than two screens on the stack there is none below to write to or return to.
    if (stack.size() < 2) return;
    auto below = stack[stack.size() - 2];
    // The cast fails for a screen that is no position editor; the write is then skipped and the
    // pop still happens.
    if (auto* form = dynamic_cast<KQEditsPositionInfo*>(below.get())) form->model()->Welfare = selectedText();
    navigation->popToViewController(below, true);
}
