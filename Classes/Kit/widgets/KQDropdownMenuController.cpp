/*
 * Fills a table from a list of strings and reports the chosen string to the delegate. Items may be
 * set before or after the view loads: before, they are only stored, and loading sizes the table
 * for them; after, the table is resized and reloaded at once. The table is as tall as its rows,
 * which leaves the dimmed background visible below.
 */
#include "Classes/Kit/widgets/KQDropdownMenuController.h"

#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace {

// The platform's grouped-table background, used here as a light separator.
const ui::Color kSeparatorColor = ui::Color::groupTableViewBackground();

}  // namespace

void KQDropdownMenuController::viewDidLoad() {
    view()->setBackgroundColor(ui::Color::black().withAlpha(0.3));

    tableView_ = std::make_shared<ui::TableView>(ui::Rect{}, ui::TableViewStyle::Plain);
    // Converted to this class so that it can serve as both table interfaces. The table gets weak
    // pointers, since the controller owns the table and strong ones would form a cycle.
    auto self = std::dynamic_pointer_cast<KQDropdownMenuController>(shared_from_this());
    tableView_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView_->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    tableView_->setBounces(false);
    tableView_->rowHeight = kRowHeight;
    tableView_->separatorColor = kSeparatorColor;
    tableView_->setTableFooterView(std::make_shared<ui::View>());
    // Pinned left, right and top: the width follows the content as the menu grows.
    tableView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    view()->addSubview(tableView_);
    layoutTable();
}

void KQDropdownMenuController::viewDidLayoutSubviews() {
    layoutTable();
}

void KQDropdownMenuController::layoutTable() {
    if (!tableView_) return;
    // Three items make a table 120 points high, an empty list one of height 0. The height is not
    // limited to the view's.
    tableView_->setFrame(
        ui::Rect::make(0, 0, view()->bounds().width(), kRowHeight * double(dataArr_.size())));
}

void KQDropdownMenuController::setDataArr(std::vector<std::string> items) {
    dataArr_ = std::move(items);
    // Without a table yet, viewDidLoad picks up the stored items.
    if (!tableView_) return;
    layoutTable();
    tableView_->reloadData();
}

int KQDropdownMenuController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    return int(dataArr_.size());
}

std::shared_ptr<ui::TableViewCell> KQDropdownMenuController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    // Made only when no used cell is free. Colour, font and text are set on each pass, so a reused
    // cell keeps nothing from its former row.
    if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1, kCellIdentifier);
    auto label = cell->textLabel();
    label->setTextColor(ui::Color::black().withAlpha(0.9));
    label->setFont(ui::Font::systemFont(14));
    const auto row = size_t(indexPath.row);
    // A negative row turns into a huge size_t, so this one comparison covers both ends of the
    // range.
    label->setText(row < dataArr_.size() ? dataArr_[row] : std::string());
    return cell;
}

void KQDropdownMenuController::tableViewDidSelectRowAtIndexPath(ui::TableView&,
                                                                const ui::IndexPath& indexPath) {
    const auto row = size_t(indexPath.row);
    if (row >= dataArr_.size()) return;
    if (auto d = delegate()) d->dropdownMenuControllerSlectedItem(*this, dataArr_[row]);
}
