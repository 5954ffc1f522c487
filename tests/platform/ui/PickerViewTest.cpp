#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/PickerView.h"
#include "platform/ui/Window.h"

using namespace ui;

namespace {

struct Wheels : PickerViewDataSource, PickerViewDelegate {
    std::vector<std::vector<std::string>> columns{{"北京", "上海", "广州"}, {"1", "2", "3", "4", "5"}};
    std::vector<std::string> log;
    int numberOfComponentsInPickerView(PickerView&) override { return int(columns.size()); }
    int pickerViewNumberOfRowsInComponent(PickerView&, int c) override {
        return int(columns[size_t(c)].size());
    }
    std::optional<std::string> pickerViewTitleForRowForComponent(PickerView&, int row, int c) override {
        return columns[size_t(c)][size_t(row)];
    }
    void pickerViewDidSelectRowInComponent(PickerView&, int row, int c) override {
        log.push_back(std::to_string(c) + ":" + std::to_string(row));
    }
};

}  // namespace

TEST(PickerView, SelectingInCodeIsSilentAndAUserPickTellsTheDelegate) {
    auto picker = std::make_shared<PickerView>();
    auto wheels = std::make_shared<Wheels>();
    picker->setDataSource(wheels);
    picker->setDelegate(wheels);
    EXPECT_EQ(picker->frame().height(), PickerView::kHeight);
    EXPECT_EQ(picker->numberOfComponents(), 2);
    EXPECT_EQ(picker->numberOfRowsInComponent(1), 5);
    picker->selectRow(2, 0, true);
    EXPECT_EQ(picker->selectedRowInComponent(0), 2);
    EXPECT_EQ(picker->titleForRow(2, 0), "广州");
    EXPECT_TRUE(wheels->log.empty());
    picker->selectRowByUser(4, 1);
    EXPECT_EQ(wheels->log, (std::vector<std::string>{"1:4"}));
    picker->selectRowByUser(9, 1);  // no such row
    EXPECT_EQ(wheels->log.size(), 1u);
    picker->selectRow(99, 0, false);
    EXPECT_EQ(picker->selectedRowInComponent(0), 2);
}

TEST(PickerView, ATapBelowTheBandTurnsThatWheel) {
    auto window = std::make_shared<Window>();
    auto picker = std::make_shared<PickerView>(Rect::make(0, 400, 320, PickerView::kHeight));
    auto wheels = std::make_shared<Wheels>();
    picker->setDataSource(wheels);
    picker->setDelegate(wheels);
    window->addSubview(picker);
    const double middle = 400 + PickerView::kHeight / 2;
    window->touchBegan(1, {240, middle + 2 * PickerView::kRowHeight});
    window->touchEnded(1, {240, middle + 2 * PickerView::kRowHeight});
    EXPECT_EQ(picker->selectedRowInComponent(1), 2);
    window->touchBegan(1, {80, middle - PickerView::kRowHeight});
    window->touchEnded(1, {80, middle - PickerView::kRowHeight});  // above the first row: nothing
    EXPECT_EQ(wheels->log, (std::vector<std::string>{"1:2"}));
}

TEST(PickerView, ReloadingAComponentKeepsTheSelectionInItsRows) {
    auto picker = std::make_shared<PickerView>();
    auto wheels = std::make_shared<Wheels>();
    picker->setDataSource(wheels);
    picker->selectRow(4, 1, false);
    wheels->columns[1] = {"x", "y"};
    picker->reloadComponent(1);
    EXPECT_EQ(picker->selectedRowInComponent(1), 1);
    wheels->columns[1].clear();
    picker->reloadAllComponents();
    EXPECT_EQ(picker->selectedRowInComponent(1), -1);
    EXPECT_EQ(picker->selectedRowInComponent(7), -1);
}
