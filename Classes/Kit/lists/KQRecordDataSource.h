#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Classes/Kit/request/KQBackendRequest.h"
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

    // Takes a row out of the list and the table at once (fading); nullptr outside the list. The
    // record's neighbours are kept until restoreRow or forgetRemoval, so that it can come back
    // between them.
    std::shared_ptr<Record> removeRow(ui::TableView& table, const ui::IndexPath& indexPath) {
        auto record = recordAt(indexPath);
        if (!record) return nullptr;
        const auto row = static_cast<std::size_t>(indexPath.row);
        // Its neighbours as if no removal on its way had happened: a removed record that stood
        // next to it is its neighbour still.
        Removal removal{record, row, nullptr, nullptr};
        removal.before = row > 0 ? records[row - 1] : nullptr;
        removal.after = row + 1 < records.size() ? records[row + 1] : nullptr;
        for (const auto& other : removals_) {
            if (other.after == record) removal.before = other.record;
            if (other.before == record) removal.after = other.record;
        }
        removals_.push_back(std::move(removal));
        records.erase(records.begin() + indexPath.row);
        table.deleteRowsAtIndexPaths({indexPath}, ui::TableViewRowAnimation::Fade);
        return record;
    }

    // Puts a removed record back where it stood: before the first record that followed it and is
    // listed now, else after the nearest one before it, whatever other removals came back or went
    // meanwhile and in whatever order. When the list was replaced since, it goes back at its row.
    void restoreRow(ui::TableView& table, std::shared_ptr<Record> record) {
        const auto found = findRemoval(record);
        if (found == removals_.end()) return;
        const Removal removal = *found;
        removals_.erase(found);
        const std::size_t at = placeOf(removal);
        records.insert(records.begin() + static_cast<std::ptrdiff_t>(at), std::move(record));
        table.insertRowsAtIndexPaths({{0, static_cast<int>(at)}}, ui::TableViewRowAnimation::Fade);
    }

    // Takes a row out at once and sends the removal request makes of its record: a removal the
    // backend does not take comes back at its place and says why (the answer's message, or the
    // no-network notice when it says nothing). This data source must be a member of owner: the
    // answer reaches it only while owner lives.
    template <class Owner>
    void removeRowSending(Owner& owner, ui::TableView& table, const ui::IndexPath& indexPath,
                          const std::function<KQRequest(const Record& record)>& request) {
        auto record = removeRow(table, indexPath);
        if (!record) return;
        std::weak_ptr<ui::View> shown = table.shared_from_this();
        KQBackendRequest::send(owner, request(*record),
                               [rows = this, record, shown](Owner&, const KQAnswer& answer) {
                                   if (answer.accepted()) {
                                       rows->forgetRemoval(record);
                                       return;
                                   }
                                   KQBackendRequest::end(answer);
                                   if (auto table = std::static_pointer_cast<ui::TableView>(shown.lock()))
                                       rows->restoreRow(*table, record);
                               });
    }

    // A removal that stays (the backend took it): its record's place is needed no more.
    void forgetRemoval(const std::shared_ptr<Record>& record) {
        const auto found = findRemoval(record);
        if (found == removals_.end()) return;
        const Removal gone = *found;
        removals_.erase(found);
        // Removals that had it as a neighbour now have its own.
        for (auto& other : removals_) {
            if (other.before == gone.record) other.before = gone.before;
            if (other.after == gone.record) other.after = gone.after;
        }
    }

  private:
    // A row taken out whose answer has not come: its record, its row then and its neighbours.
    struct Removal {
        std::shared_ptr<Record> record;
        std::size_t row;
        std::shared_ptr<Record> before;
        std::shared_ptr<Record> after;
    };

    // Where a walk from a neighbour across removed records ends: at a listed record, at the
    // list's start or end, or nowhere (a record neither listed nor removed: the list was replaced).
    struct WalkEnd {
        std::shared_ptr<Record> listed;
        bool edge = false;
    };

    typename std::vector<Removal>::iterator findRemoval(const std::shared_ptr<Record>& record) {
        return std::find_if(removals_.begin(), removals_.end(),
                            [&](const Removal& removal) { return removal.record == record; });
    }
    [[nodiscard]] std::size_t indexOf(const std::shared_ptr<Record>& record) const {
        return static_cast<std::size_t>(std::find(records.begin(), records.end(), record) - records.begin());
    }
    [[nodiscard]] WalkEnd walk(std::shared_ptr<Record> from, std::shared_ptr<Record> Removal::*side) const {
        while (from) {
            if (indexOf(from) < records.size()) return {from, false};
            const auto removed = std::find_if(removals_.begin(), removals_.end(),
                                              [&](const Removal& removal) { return removal.record == from; });
            if (removed == removals_.end()) return {};
            from = (*removed).*side;
        }
        return {nullptr, true};
    }
    [[nodiscard]] std::size_t placeOf(const Removal& removal) const {
        const WalkEnd next = walk(removal.after, &Removal::after);
        if (next.listed) return indexOf(next.listed);
        // Before rows added at the end since: after the one it followed.
        const WalkEnd previous = walk(removal.before, &Removal::before);
        if (previous.listed) return indexOf(previous.listed) + 1;
        if (previous.edge) return 0;
        if (next.edge) return records.size();
        return std::min(removal.row, records.size());
    }

    Rows rows_;
    std::vector<Removal> removals_;
};
