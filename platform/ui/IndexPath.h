#pragma once

#include <compare>
#include <string>

namespace ui {

// A row (tables) or item (collections) in a section. Ordered by section, then row.
struct IndexPath {
    int section = 0;
    int row = 0;

    static constexpr IndexPath forRow(int row, int section) { return IndexPath{section, row}; }
    static constexpr IndexPath forItem(int item, int section) { return IndexPath{section, item}; }
    constexpr int item() const { return row; }
    std::string description() const {
        return "{" + std::to_string(section) + ", " + std::to_string(row) + "}";
    }

    friend constexpr auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

}  // namespace ui
