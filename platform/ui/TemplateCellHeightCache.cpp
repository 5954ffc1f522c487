/*
 * Finds a row's height by filling an offscreen cell with the row's content and measuring it at the
 * table's current width. Each identifier keeps one cell, which every measurement reuses. The index
 * path overload looks in the kept heights first and calls the measuring overload only on a miss;
 * it compares widths before the lookup, so a height measured at another width is not returned.
 */
#include "platform/ui/TemplateCellHeightCache.h"

#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace ui {

TableViewCell& TemplateCellHeightCache::templateCell(const std::string& identifier) {
    // operator[] leaves a null slot for a new identifier, filled here on first use; a plain
    // default-style cell stands in when the table makes none.
    auto& cell = templates_[identifier];
    if (!cell) {
        cell = table_.makeCellWithIdentifier(identifier);
        if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, identifier);
    }
    return *cell;
}

double TemplateCellHeightCache::heightForCellWithIdentifier(const std::string& identifier,
                                                            const Configuration& configuration) {
    TableViewCell& cell = templateCell(identifier);
    const double width = table_.bounds().width();
    // The cell still holds the last measured row, so it is reset before the configuration runs.
    cell.prepareForReuse();
    cell.setFrame(Rect::make(0, 0, width, table_.rowHeight));
    if (configuration) configuration(cell);
    cell.setNeedsLayout();
    cell.layoutIfNeeded();
    double height = cell.fittingHeight();
    if (table_.separatorStyle != TableViewCellSeparatorStyle::None) height += 1;
    return height;
}

double TemplateCellHeightCache::heightForCellWithIdentifier(const std::string& identifier,
                                                            const IndexPath& indexPath,
                                                            const Configuration& configuration) {
    const double width = table_.bounds().width();
    if (width != width_) {
        heights_.clear();
        width_ = width;
    }
    // The index path alone is the key: on a hit neither identifier nor configuration is looked at.
    if (auto kept = heights_.find(indexPath); kept != heights_.end()) return kept->second;
    const double height = heightForCellWithIdentifier(identifier, configuration);
    heights_[indexPath] = height;
    return height;
}

bool TemplateCellHeightCache::hasHeightAtIndexPath(const IndexPath& indexPath) const {
    return heights_.count(indexPath) != 0;
}

void TemplateCellHeightCache::invalidate() {
    heights_.clear();
}

}  // namespace ui
