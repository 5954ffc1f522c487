#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

// The rows of a list table, one per record of `records` (section 0): the cell dequeued or made,
// bound to its record, its height, and what selecting it does. A screen keeps one beside its
// KQPagedList (whose `take` fills `records`) and answers its table's questions with it.
//
// A reused cell has shown another record: `bind` sets every field the cell shows, each time.
template <class Record, class Cell>
class KQRecordDataSource {
  public:
    using Records = std::vector<std::shared_ptr<Record>>;

    struct Rows {
        std::string reuseIdentifier;
        // A new cell, when the table has none to reuse.
        std::function<std::shared_ptr<Cell>()> make;
        // Fills the cell from its record.
        std::function<void(Cell& cell, const std::shared_ptr<Record>& record, const ui::IndexPath& indexPath)>
            bind;
        // Every row's height; nullopt leaves it to the table (its rowHeight or height cache).
        std::optional<double> rowHeight;
        // A selected row, after the table deselected it (animated as deselectAnimated says).
        std::function<void(const std::shared_ptr<Record>& record, const ui::IndexPath& indexPath)> select;
        bool deselectAnimated = true;
    };

    explicit KQRecordDataSource(Rows rows) : rows_(std::move(rows)) {}

    Records records;

    [[nodiscard]] int numberOfRows() const { return static_cast<int>(records.size()); }

    // The record of a row; nullptr outside the list.
    [[nodiscard]] std::shared_ptr<Record> recordAt(const ui::IndexPath& indexPath) const {
        if (indexPath.section != 0 || indexPath.row < 0 || indexPath.row >= numberOfRows()) return nullptr;
        return records[static_cast<std::size_t>(indexPath.row)];
    }

    [[nodiscard]] std::shared_ptr<Cell> cellForRow(ui::TableView& table,
                                                   const ui::IndexPath& indexPath) const {
        auto cell =
            std::dynamic_pointer_cast<Cell>(table.dequeueReusableCellWithIdentifier(rows_.reuseIdentifier));
        if (!cell && rows_.make) cell = rows_.make();
        if (cell) bindCell(*cell, indexPath);
        return cell;
    }

    // Fills a cell for a row, for showing and for measuring alike; a row outside the list leaves it.
    void bindCell(Cell& cell, const ui::IndexPath& indexPath) const {
        auto record = recordAt(indexPath);
        if (record && rows_.bind) rows_.bind(cell, record, indexPath);
    }

    [[nodiscard]] std::optional<double> heightForRow() const { return rows_.rowHeight; }

    void didSelectRow(ui::TableView& table, const ui::IndexPath& indexPath) const {
        table.deselectRowAtIndexPath(indexPath, rows_.deselectAnimated);
        auto record = recordAt(indexPath);
        if (record && rows_.select) rows_.select(record, indexPath);
    }

    // Takes a row out of the list and the table at once (fading); nullptr outside the list.
    std::shared_ptr<Record> removeRow(ui::TableView& table, const ui::IndexPath& indexPath) {
        auto record = recordAt(indexPath);
        if (!record) return nullptr;
        records.erase(records.begin() + indexPath.row);
        table.deleteRowsAtIndexPaths({indexPath}, ui::TableViewRowAnimation::Fade);
        return record;
    }

    // Puts a removed record back at its row; rows removed meanwhile may have moved its place up.
    void restoreRow(ui::TableView& table, std::shared_ptr<Record> record, std::size_t row) {
        const std::size_t at = std::min(row, records.size());
        records.insert(records.begin() + static_cast<std::ptrdiff_t>(at), std::move(record));
        table.insertRowsAtIndexPaths({{0, static_cast<int>(at)}}, ui::TableViewRowAnimation::Fade);
    }

  private:
    Rows rows_;
};
