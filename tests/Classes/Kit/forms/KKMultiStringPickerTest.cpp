/*
 * Tests a picker with any number of wheels, where a column is either a fixed list or a set of
 * lists chosen by the value of the wheel before it. The tests open it on wanted rows, turn wheels,
 * and check that stored indexes, stored values and wheel rows agree. A turn resets everything to
 * its right, and toolbar items 4 and 0 confirm and cancel. Missing lists and bad indexes must lead
 * to empty values or first rows.
 */
#include "Classes/Kit/forms/KKMultiStringPicker.h"

#include <string>
#include <vector>

#include "PickerTesting.h"

namespace {

using Strings = std::vector<std::string>;
using Ints = std::vector<int>;

// Metal, then colour by metal, then purity by colour.
std::vector<KKPickerColumn> jewelleryColumns() {
    // The gaps are deliberate test data: 白银 has an empty list, while 玫瑰金 and PT900 have no entry
    // in the third column. Both kinds leave the next wheel without rows.
    return {
        KKPickerFixedColumn{"黄金", "铂金", "白银"},
        KKPickerLinkedColumn{{"黄金", {"足金", "K金", "玫瑰金"}}, {"铂金", {"PT950", "PT900"}}, {"白银", {}}},
        KKPickerLinkedColumn{{"足金", {"999", "9999"}}, {"K金", {"18K", "14K", "9K"}}, {"PT950", {"950"}}},
    };
}

using KKMultiStringPickerTest = PickerTest;

// A wanted row outside its list becomes 0 and takes the later linked wheels with it. For {0, 7, 1}
// the 7 is beyond the three rows under 黄金, so the wheel shows 足金, and the 1 is dropped too: the
// result is 999, although 足金 has a second row.
TEST_F(KKMultiStringPickerTest, WantedRowsOpenTheWheelsWhereAConfirmWouldReturn) {
    struct Case {
        const char* name;
        Ints wanted;
        Ints indexes;
        Strings values;
    };
    const Case cases[] = {
        {"all in range", {0, 1, 2}, {0, 1, 2}, {"黄金", "K金", "9K"}},
        {"none wanted", {}, {0, 0, 0}, {"黄金", "足金", "999"}},
        {"fewer than the wheels", {1}, {1, 0, 0}, {"铂金", "PT950", "950"}},
        {"negative", {-1, 1, 1}, {0, 0, 0}, {"黄金", "足金", "999"}},
        {"beyond a list: the later wheels start over too", {0, 7, 1}, {0, 0, 0}, {"黄金", "足金", "999"}},
        {"an empty linked list", {2, 0, 0}, {2, 0, 0}, {"白银", "", ""}},
        {"beyond the last wheel's list", {1, 1, 5}, {1, 1, 0}, {"铂金", "PT900", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto picker =
            KKMultiStringPicker::showPickerWithTitle("材质", jewelleryColumns(), c.wanted, nullptr, nullptr);
        EXPECT_EQ(picker->selectedRowIndexArray, c.indexes);
        EXPECT_EQ(picker->selectedRowValueArray, c.values);
        ASSERT_TRUE(picker->picker);
        ASSERT_EQ(picker->picker->numberOfComponents(), 3);
        for (int col = 0; col < 3; ++col) {
            const int rows = picker->picker->numberOfRowsInComponent(col);
            // An empty wheel has no selected row and reports -1, while the picker's own index for
            // it stays 0 with an empty value.
            EXPECT_EQ(picker->picker->selectedRowInComponent(col), rows == 0 ? -1 : c.indexes[size_t(col)])
                << col;
            if (rows > 0)
                EXPECT_EQ(picker->picker->titleForRow(c.indexes[size_t(col)], col), c.values[size_t(col)]);
        }
        picker->hide();
        settle();
    }
}

// Unlike a linked wheel, a fixed one does not depend on the wheel before it. In {9, 2} the 9 falls
// back to 0, yet the 2 still selects 保密.
TEST_F(KKMultiStringPickerTest, FixedWheelsKeepTheirWantedRowWhateverHappensBeforeThem) {
    std::vector<KKPickerColumn> data = {KKPickerFixedColumn{"男", "女"},
                                        KKPickerFixedColumn{"已婚", "未婚", "保密"}};
    auto picker = KKMultiStringPicker::showPickerWithTitle("", data, {9, 2}, nullptr, nullptr);
    EXPECT_EQ(picker->selectedRowIndexArray, (Ints{0, 2}));
    EXPECT_EQ(picker->selectedRowValueArray, (Strings{"男", "保密"}));
    EXPECT_EQ(picker->picker->selectedRowInComponent(1), 2);
    // A turn still starts every wheel after it over, fixed ones included.
    picker->picker->selectRowByUser(1, 0);
    EXPECT_EQ(picker->selectedRowValueArray, (Strings{"女", "已婚"}));
}

TEST_F(KKMultiStringPickerTest, TurningAWheelReloadsTheWheelsAfterItFromTheirFirstRows) {
    auto picker =
        KKMultiStringPicker::showPickerWithTitle("材质", jewelleryColumns(), {0, 1, 2}, nullptr, nullptr);
    auto& wheel = *picker->picker;
    wheel.selectRowByUser(1, 0);  // 铂金
    EXPECT_EQ(picker->selectedRowIndexArray, (Ints{1, 0, 0}));
    EXPECT_EQ(picker->selectedRowValueArray, (Strings{"铂金", "PT950", "950"}));
    EXPECT_EQ(wheel.numberOfRowsInComponent(1), 2);
    EXPECT_EQ(wheel.numberOfRowsInComponent(2), 1);
    EXPECT_EQ(wheel.selectedRowInComponent(1), 0);

    wheel.selectRowByUser(1, 1);  // PT900 has no purities listed
    EXPECT_EQ(picker->selectedRowValueArray, (Strings{"铂金", "PT900", ""}));
    EXPECT_EQ(wheel.numberOfRowsInComponent(2), 0);

    // The wheels have to be turned from left to right, because each turn resets the later ones:
    // turning the first wheel last would lose K金 and 9K.
    wheel.selectRowByUser(0, 0);
    wheel.selectRowByUser(1, 1);
    wheel.selectRowByUser(2, 2);
    EXPECT_EQ(picker->selectedRowIndexArray, (Ints{0, 1, 2}));
    EXPECT_EQ(picker->selectedRowValueArray, (Strings{"黄金", "K金", "9K"}));
}

TEST_F(KKMultiStringPickerTest, ConfirmAndCancelCallTheirBlockOnceAndHide) {
    int cancels = 0;
    std::vector<std::pair<Ints, Strings>> commits;
    // Each call makes a new picker, and all of them report to the same counters.
    auto make = [&] {
        return KKMultiStringPicker::showPickerWithTitle(
            "材质", jewelleryColumns(), {0, 2, 0}, [&](KKMultiStringPicker&) { ++cancels; },
            [&](KKMultiStringPicker&, const Ints& i, const Strings& v) { commits.emplace_back(i, v); });
    };
    auto picker = make();
    settle();
    ASSERT_TRUE(tapToolbarItem(picker->toolbar(), 4));
    tapToolbarItem(picker->toolbar(), 4);  // a second tap while it slides away does nothing
    settle();
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits[0].first, (Ints{0, 2, 0}));
    // 玫瑰金 has no purities, and the commit still carries one entry per wheel, with an empty string
    // for the last.
    EXPECT_EQ(commits[0].second, (Strings{"黄金", "玫瑰金", ""}));
    EXPECT_EQ(cancels, 0);
    EXPECT_EQ(picker->superview(), nullptr);

    picker = make();
    settle();
    ASSERT_TRUE(tapToolbarItem(picker->toolbar(), 0));
    settle();
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(commits.size(), 1u);
    EXPECT_EQ(countOnWindow<KKMultiStringPicker>(), 0u);
}

// A linked column in first place has no wheel before it to choose its list, so it shows no rows;
// the fixed column after it is empty as well.
TEST_F(KKMultiStringPickerTest, OddDataGivesEmptyWheelsNotACrash) {
    std::vector<KKPickerColumn> data = {KKPickerLinkedColumn{{"", {"x"}}}, KKPickerFixedColumn{}};
    auto picker = KKMultiStringPicker::showPickerWithTitle("", data, {3, 3}, nullptr, nullptr);
    EXPECT_EQ(picker->selectedRowValueArray, (Strings{"", ""}));
    EXPECT_EQ(picker->picker->numberOfRowsInComponent(0), 0);
    // Calls the delegate method directly with a row and then a component that do not exist. Both
    // calls must leave the stored indexes unchanged.
    picker->pickerViewDidSelectRowInComponent(*picker->picker, 5, 0);
    picker->pickerViewDidSelectRowInComponent(*picker->picker, 0, 9);
    EXPECT_EQ(picker->selectedRowIndexArray, (Ints{0, 0}));
    auto none = KKMultiStringPicker::showPickerWithTitle("", {}, {1}, nullptr, nullptr);
    EXPECT_EQ(none->picker->numberOfComponents(), 0);
}

}  // namespace
