/*
 * Serves a list of strings as a plain table and hands the chosen string to a block. The controller
 * is the table's data source and delegate, and the rows are read from the item list whenever the
 * table asks. Choosing an item does nothing here beyond clearing the highlight and calling the
 * block.
 */
#include "Classes/Kit/widgets/KQTitleMenuViewController.h"

#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"

std::shared_ptr<ui::TableView> KQTitleMenuViewController::tableView() {
    return std::dynamic_pointer_cast<ui::TableView>(view());
}

void KQTitleMenuViewController::loadView() {
    auto table = std::make_shared<ui::TableView>(ui::Screen::main().bounds(), ui::TableViewStyle::Plain);
    // Needs the controller to be owned by a shared pointer already. The table gets weak
    // references, so it does not keep its own controller alive.
    auto self = std::dynamic_pointer_cast<KQTitleMenuViewController>(shared_from_this());
    table->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    table->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    setView(table);
}

void KQTitleMenuViewController::viewDidLoad() {
    auto table = tableView();
    table->setBackgroundColor(ui::Color::clear());
    table->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    table->rowHeight = kRowHeight;
}

int KQTitleMenuViewController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    return int(dataArr_.size());
}

std::shared_ptr<ui::TableViewCell> KQTitleMenuViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, kCellIdentifier);
    // The look is set on reused cells as well as new ones, so both come out the same.
    cell->setBackgroundColor(ui::Color::clear());
    cell->contentView()->setBackgroundColor(ui::Color::clear());
    auto label = cell->textLabel();
    label->setTextColor(ui::Color::white());
    label->setFont(ui::Font::systemFont(15));
    // A negative row turns into a huge unsigned number, so the one upper bound check covers both
    // ends.
    const auto row = size_t(indexPath.row);
    label->setText(row < dataArr_.size() ? dataArr_[row] : std::string());
    return cell;
}

void KQTitleMenuViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                 const ui::IndexPath& indexPath) {
    // Runs before the range check, so the highlight goes even when no item matches the row.
    tableView.deselectRowAtIndexPath(indexPath, true);
    const auto row = size_t(indexPath.row);
    if (row >= dataArr_.size()) return;
    // The block may replace itself (a screen resetting its menu), so call a copy.
    if (auto block = chooseItemBlock_) block(dataArr_[row]);
}
