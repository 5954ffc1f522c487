/*
 * Opens the single-wheel picker over the key window and follows it from its fade-in to its
 * removal. The tests find the picker among the window's subviews, turn its wheel or tap its
 * buttons, and collect what the callback receives in a list, so that a second or unwanted call
 * shows up too. Animations end only when the clock is advanced, so each test settles between
 * opening, tapping and looking again.
 */
#include "Classes/Kit/forms/KQCommonPickerView.h"

#include <string>
#include <vector>

#include "Classes/Kit/forms/KQArrayConst.h"
#include "PickerTesting.h"
#include "platform/ui/Button.h"

namespace {

class KQCommonPickerViewTest : public PickerTest {
  protected:
    // The first picker on the window, or null when there is none; null is how the tests see that
    // the fade-out has removed it.
    std::shared_ptr<KQCommonPickerView> shown() const {
        for (const auto& v : window->subviews()) {
            if (auto p = std::dynamic_pointer_cast<KQCommonPickerView>(v)) return p;
        }
        return nullptr;
    }
    // A text search can also match views that are not buttons, so the matches are narrowed by
    // type. Null when no button has the title.
    std::shared_ptr<ui::View> button(const std::string& title) const {
        for (const auto& v : driver.findAllByText(title)) {
            if (std::dynamic_pointer_cast<ui::Button>(v)) return v;
        }
        return nullptr;
    }
};

TEST_F(KQCommonPickerViewTest, FadesInOnTheWindowOnTheSelectedTextAndConfirmReturnsIt) {
    struct Case {
        const char* name;
        std::string selected;
        int row;
        std::string expected;
    };
    // "硕士" is the seventh text of the list, hence row 6. A selected text that is missing or empty
    // falls back to row 0, and confirming then returns that row's text, "初中", not the text passed
    // in.
    const Case cases[] = {
        {"a listed text", "硕士", 6, "硕士"},
        {"a text not in the list opens on row 0", "小学", 0, "初中"},
        {"an empty text", "", 0, "初中"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> commits;
        KQCommonPickerView::showPickerWithDataArray(KQArrayConst::educationalBackgroundArray(), c.selected,
                                                    [&](const std::string& v) { commits.push_back(v); });
        auto view = shown();
        ASSERT_TRUE(view);
        EXPECT_EQ(view->frame(), window->bounds());
        // The picker is held weakly here, so the lock is checked before the wheel is used.
        auto wheel = view->pickerView.lock();
        ASSERT_TRUE(wheel);
        EXPECT_EQ(wheel->selectedRowInComponent(0), c.row);
        settle();
        EXPECT_DOUBLE_EQ(view->alpha(), 1);

        ASSERT_TRUE(driver.tap(button("确定")));
        // The callback has already run when the tap returns, before the fade-out is over.
        ASSERT_EQ(commits, (std::vector<std::string>{c.expected}));
        EXPECT_DOUBLE_EQ(view->alpha(), 0);
        EXPECT_EQ(view->superview().get(), window.get());  // until the fade ends
        settle();
        EXPECT_EQ(shown(), nullptr);
    }
}

TEST_F(KQCommonPickerViewTest, TurningTheWheelThenConfirmingGivesTheNewRowAndCancelGivesNothing) {
    std::vector<std::string> commits;
    KQCommonPickerView::showPickerWithDataArray(KQArrayConst::workTypeArray(), "全职",
                                                [&](const std::string& v) { commits.push_back(v); });
    settle();
    // Row 2 of component 0 is "实习". This turns the wheel as a user would, after the picker opened
    // on row 0.
    shown()->pickerView.lock()->selectRowByUser(2, 0);
    ASSERT_TRUE(driver.tap(button("确定")));
    settle();
    EXPECT_EQ(commits, (std::vector<std::string>{"实习"}));

    KQCommonPickerView::showPickerWithDataArray(KQArrayConst::workTypeArray(), "兼职",
                                                [&](const std::string& v) { commits.push_back(v); });
    settle();
    ASSERT_TRUE(driver.tap(button("取消")));
    settle();
    // Still the one commit of the first picker: cancelling adds nothing.
    EXPECT_EQ(commits.size(), 1u);
    EXPECT_EQ(shown(), nullptr);
}

TEST_F(KQCommonPickerViewTest, AnEmptyListConfirmsAnEmptyTextAndNoWindowShowsNothing) {
    std::vector<std::string> commits;
    KQCommonPickerView::showPickerWithDataArray({}, "x", [&](const std::string& v) { commits.push_back(v); });
    settle();
    ASSERT_TRUE(driver.tap(button("确定")));
    EXPECT_EQ(commits, (std::vector<std::string>{""}));
    settle();

    // Drops the fixture's window, so the next call finds none to show on; the callback must not
    // run then either.
    window.reset();
    KQCommonPickerView::showPickerWithDataArray({"a"}, "a",
                                                [&](const std::string& v) { commits.push_back(v); });
    EXPECT_EQ(commits.size(), 1u);
}

}  // namespace
