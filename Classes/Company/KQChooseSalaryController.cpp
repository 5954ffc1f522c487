/*
 * Shows one salary range four times, each with a different unit, and returns the tapped
 * combination as text. The opener sets the range and the callback before the view loads, since
 * viewDidLoad copies the range into the labels. A tap goes through resultForRow to the callback
 * and then pops the screen.
 */
#include "Classes/Company/KQChooseSalaryController.h"

#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/widgets/KQTheme.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace {

// The index is the row number, here and in kOutlets and salaryLabels_; a change to the number of
// units has to reach kRows and both arrays.
constexpr const char* kUnits[] = {"元/小时", "元/日", "元/月", "元/年"};
constexpr const char* kOutlets[] = {"salary1", "salary2", "salary3", "salary4"};
constexpr double kSalaryRowHeight = 44;
constexpr double kSalaryMargin = 15;

}  // namespace

void KQChooseSalaryController::registerScene() {
    ui::Storyboard::registerScene(kStoryboard, kScene,
                                  [] { return std::make_shared<KQChooseSalaryController>(); });
}

KQChooseSalaryController::KQChooseSalaryController() : ui::TableViewController(ui::TableViewStyle::Plain) {}

void KQChooseSalaryController::viewDidLoad() {
    setTitle(kTitle);
    auto table = tableView();
    table->separatorInset = kNoInsets;
    table->layoutMargins = kNoInsets;
    table->setTableFooterView(std::make_shared<ui::View>());
    const double width = table->bounds().width();
    // Range and unit meet in the middle: at a width of 320 each label is 145 wide, the
    // right-aligned range ending at 160 where the unit begins.
    const double half = (width - 2 * kSalaryMargin) / 2;
    addStaticSection();
    for (int row = 0; row < kRows; ++row) {
        auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, std::string());
        auto range = KQFormControls::label(*cell->contentView(), kOutlets[row],
                                           ui::Rect::make(kSalaryMargin, 0, half, kSalaryRowHeight), 15,
                                           ui::Color::rgb255(51, 51, 51), ui::TextAlignment::Right);
        range->setText(salary_);
        KQFormControls::label(*cell->contentView(), std::string("unit") + std::to_string(row + 1),
                              ui::Rect::make(kSalaryMargin + half, 0, half, kSalaryRowHeight), 15,
                              ui::Color::rgb255(51, 51, 51))
            ->setText(kUnits[row]);
        // Kept weakly, as the cell's content view owns the label.
        salaryLabels_[row] = range;
        addStaticCell(cell, kSalaryRowHeight);
    }
}

std::optional<std::string> KQChooseSalaryController::resultForRow(int row) const {
    // The check comes before the arrays are indexed, so a row outside 0 to 3 gives nullopt.
    if (row < 0 || row >= kRows) return std::nullopt;
    auto label = salaryLabels_[row].lock();
    // The label's text wins over salary_; the stored range serves when the label is gone or the
    // view has not loaded. Row 2 with "3000-5000" gives "3000-5000元/月".
    return (label ? label->text() : salary_) + kUnits[row];
}

void KQChooseSalaryController::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                                const ui::IndexPath& indexPath) {
    view()->endEditing(true);
    table.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.section != 0) return;
    const auto result = resultForRow(indexPath.row);
    // The callback runs while this screen is still on the stack. Without a callback the tap just
    // goes back.
    if (okCallback_ && result) okCallback_(*result);
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}
