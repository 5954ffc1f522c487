/*
 * Feeds a picker view and listens to it from one object: counts and titles are read from columns
 * at each call, and each choice is appended to log, which nothing here empties.
 */
#pragma once

// A picker of two wheels, cities and numbers, that logs each row chosen as "wheel:row".
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/PickerView.h"

namespace kqx::testing {

struct TwoWheels : ui::PickerViewDataSource, ui::PickerViewDelegate {
    std::vector<std::vector<std::string>> columns{{"北京", "上海", "广州"}, {"1", "2", "3", "4", "5"}};
    std::vector<std::string> log;
    int numberOfComponentsInPickerView(ui::PickerView&) override { return int(columns.size()); }
    int pickerViewNumberOfRowsInComponent(ui::PickerView&, int c) override {
        return int(columns[size_t(c)].size());
    }
    // Row and wheel index columns unchecked, so both must lie within the counts given above.
    std::optional<std::string> pickerViewTitleForRowForComponent(ui::PickerView&, int row, int c) override {
        return columns[size_t(c)][size_t(row)];
    }
    void pickerViewDidSelectRowInComponent(ui::PickerView&, int row, int c) override {
        // The third city chosen on the first wheel logs "0:2".
        log.push_back(std::to_string(c) + ":" + std::to_string(row));
    }
};

}  // namespace kqx::testing
