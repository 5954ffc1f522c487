/*
 * Tests the single-wheel picker that returns a row index together with its string. Each case opens
 * it on a wanted row, may turn the wheel, and then taps confirm or cancel in the toolbar. The
 * commit must match the row the wheel shows at that moment, and only the block of the tapped
 * button may run.
 */
#include "Classes/Kit/forms/KKStringPicker.h"

#include <string>
#include <vector>

#include "Classes/Kit/forms/KQArrayConst.h"
#include "PickerTesting.h"

namespace {

using KKStringPickerTest = PickerTest;

struct Commit {
    int index;
    std::string value;
    // Compares index and value together, so a right index with the wrong string still fails.
    bool operator==(const Commit&) const = default;
};

TEST_F(KKStringPickerTest, ConfirmReturnsTheRowTheWheelShows) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        int wanted;
        int pickByUser;  // -1: leave the wheel alone
        Commit expected;
    };
    const auto education = KQArrayConst::educationalBackgroundArray();
    // A wanted row that is out of range at either end falls back to row 0. With no rows at all, a
    // confirm still calls the block, with index 0 and an empty string.
    const Case cases[] = {
        {"opened on row 3, untouched", education, 3, -1, {3, "中专"}},
        {"beyond the rows: the first row", education, 10, -1, {0, "初中"}},
        {"negative: the first row", education, -2, -1, {0, "初中"}},
        {"turned by the user", education, 3, 7, {7, "MBA"}},
        {"no rows at all", {}, 0, -1, {0, ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Commit> commits;
        KKStringPicker* from = nullptr;
        auto picker = KKStringPicker::showPickerWithTitle(
            "学历", c.rows, c.wanted, nullptr, [&](KKStringPicker& p, int index, const std::string& value) {
                from = &p;
                commits.push_back({index, value});
            });
        ASSERT_TRUE(picker->picker);
        // This looks at the wheel before the user's turn. The case that ends on row 7 was opened
        // on row 3, so 3 is expected here; an empty wheel has no row to compare.
        if (!c.rows.empty())
            EXPECT_EQ(picker->picker->selectedRowInComponent(0),
                      c.expected.index == 7 ? 3 : c.expected.index);
        if (c.pickByUser >= 0) picker->picker->selectRowByUser(c.pickByUser, 0);
        settle();
        ASSERT_TRUE(tapToolbarItem(picker->toolbar(), 4));
        settle();
        ASSERT_EQ(commits.size(), 1u);
        EXPECT_EQ(commits[0], c.expected);
        EXPECT_EQ(from, picker.get());
        EXPECT_EQ(countOnWindow<KKStringPicker>(), 0u);
    }
}

TEST_F(KKStringPickerTest, CancelCallsTheCancelBlockOnlyAndHides) {
    int cancels = 0;
    int commits = 0;
    auto picker = KKStringPicker::showPickerWithTitle(
        "性别", KQArrayConst::sexArray(), 1, [&](KKStringPicker&) { ++cancels; },
        [&](KKStringPicker&, int, const std::string&) { ++commits; });
    settle();
    ASSERT_TRUE(tapToolbarItem(picker->toolbar(), 0));
    settle();
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(commits, 0);
    EXPECT_EQ(picker->superview(), nullptr);
    // Blocks are optional.
    auto bare = KKStringPicker::showPickerWithTitle("性别", KQArrayConst::sexArray(), 0, nullptr, nullptr);
    settle();
    // With no commit block set, confirm must still hide the picker and take it off the window.
    ASSERT_TRUE(tapToolbarItem(bare->toolbar(), 4));
    settle();
    EXPECT_EQ(bare->superview(), nullptr);
}

}  // namespace
