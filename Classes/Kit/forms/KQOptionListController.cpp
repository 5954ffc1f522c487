/*
 * Fills a static table with one cell per option and turns a tap into a value for the screen below
 * on the navigation stack. The row index links the two: cells are added in dataArr_ order, so the
 * tapped row indexes the same vector.
 */
#include "Classes/Kit/forms/KQOptionListController.h"

#include <memory>
#include <utility>

#include "Classes/Kit/widgets/KQTheme.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

KQOptionListController::KQOptionListController(std::string title, std::vector<std::string> options)
    : title_(std::move(title)), dataArr_(std::move(options)) {}

void KQOptionListController::viewDidLoad() {
    setTitle(title_);
    auto table = tableView();
    table->setTableFooterView(std::make_shared<ui::View>());
    table->separatorInset = kNoInsets;
    table->layoutMargins = kNoInsets;
    addStaticSection();
    for (const auto& option : dataArr_) {
        auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, std::string());
        cell->textLabel()->setText(option);
        addStaticCell(cell);
    }
}

void KQOptionListController::tableViewWillDisplayCellForRowAtIndexPath(ui::TableView&, ui::TableViewCell& cell,
                                                                       const ui::IndexPath&) {
    cell.separatorInset = kNoInsets;
    cell.layoutMargins = kNoInsets;
}

void KQOptionListController::tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    const auto row = size_t(indexPath.row);
    auto navigation = navigationController();
    if (row >= dataArr_.size() || !navigation) return;
    const auto stack = navigation->viewControllers();
    // This chooser is the top entry, so the form is at size - 2; with fewer than two entries the
    // unsigned subtraction would wrap round.
    if (stack.size() < 2) return;
    auto below = stack[stack.size() - 2];
    // The option is written before the pop, so the form already has it when it appears again.
    chooseOption(*below, dataArr_[row]);
    navigation->popToViewController(below, true);
}
