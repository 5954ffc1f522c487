/*
 * Supplies search history rows from a nib found by name, so this code needs no cell class. Cells
 * come from the table's reuse queue or straight from the nib, and the model is handed over through
 * KQShowsSearchCriteria.
 */
#include "Classes/Kit/lists/KQSearchHistoryCell.h"

#include <string>

#include "Classes/Kit/models/KQSearchPositonModel.h"
#include "platform/ui/Nib.h"
#include "platform/ui/TableView.h"

namespace KQSearchHistoryCell {

namespace {

std::shared_ptr<ui::TableViewCell> cellFromNib() {
    return std::dynamic_pointer_cast<ui::TableViewCell>(ui::Nib::loadNibNamed(kNibName));
}

}  // namespace

void registerWithTable(ui::TableView& table) {
    if (!ui::Nib::isRegistered(kNibName)) return;
    table.registerClass(
        [](const std::string& identifier) {
            auto cell = cellFromNib();
            if (cell) cell->setReuseIdentifier(identifier);
            return cell;
        },
        kReuseIdentifier);
}

std::shared_ptr<ui::TableViewCell> cellWithTableView(ui::TableView& table,
                                                     std::shared_ptr<KQSearchPositonModel> model) {
    auto cell = table.dequeueReusableCellWithIdentifier(kReuseIdentifier);
    // Reached when the dequeue gives nothing, for instance if registerWithTable returned early
    // because the nib was not yet registered.
    if (!cell) {
        cell = cellFromNib();
        if (!cell) return nullptr;
        cell->setReuseIdentifier(kReuseIdentifier);
    }
    // A cell that does not implement the interface is still returned, just without the model.
    if (auto* row = dynamic_cast<KQShowsSearchCriteria*>(cell.get())) row->setModel(std::move(model));
    return cell;
}

}  // namespace KQSearchHistoryCell
