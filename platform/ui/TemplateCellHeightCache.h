#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/ui/IndexPath.h"

namespace ui {

class TableView;
class TableViewCell;

// Row heights measured on template cells, for tables whose rows are as high as their content.
// One template cell per reuse identifier, made by the table's registered factory and never
// shown, is filled by the caller's configuration (the same one the row's own cell gets), laid
// out at the table's width and asked for its fittingHeight(); a single-line separator adds one
// point. Heights asked for by index path are kept until the rows change (reloadData, or any
// insert, delete, move or reload of rows or sections) or the table's width does.
//
//     std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& table,
//                                                            const ui::IndexPath& path) override {
//         return table.heightForCellWithIdentifier("CommentCell", path, [&](ui::TableViewCell& cell) {
//             static_cast<CommentCell&>(cell).setModel(comments_[path.row]);
//         });
//     }
//
// Owned by its table; main thread only.
class TemplateCellHeightCache {
  public:
    using Configuration = std::function<void(TableViewCell& cell)>;

    explicit TemplateCellHeightCache(TableView& table) : table_(table) {}

    // Measures without keeping the height.
    double heightForCellWithIdentifier(const std::string& identifier, const Configuration& configuration);
    // The kept height of the row, measured on the first request.
    double heightForCellWithIdentifier(const std::string& identifier, const IndexPath& indexPath,
                                       const Configuration& configuration);

    [[nodiscard]] bool hasHeightAtIndexPath(const IndexPath& indexPath) const;
    // Forgets every kept height (the template cells stay).
    void invalidate();

  private:
    TableViewCell& templateCell(const std::string& identifier);

    TableView& table_;
    std::map<std::string, std::shared_ptr<TableViewCell>> templates_;
    std::map<IndexPath, double> heights_;
    double width_ = -1;
};

}  // namespace ui
