// The resume results' three filter panels, each made from the storyboard and laid over a host
// screen below where the results' filter bar ends, as the results screen lays them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/forms/KQArrayConst.h"
#include "Classes/Kit/models/KQSearchPositonModel.h"
#include "Classes/Kit/models/KQShaixuanModel.h"
#include "Classes/Kit/models/KQShowsSearchResults.h"
#include "Classes/Talent/KQEducationFilterController.h"
#include "Classes/Talent/KQResumeMoreFilterController.h"
#include "Classes/Talent/KQResumeSearchFilters.h"
#include "Classes/Talent/KQWorkExperienceFilterController.h"
#include "platform/ui/Button.h"
#include "platform/ui/RangeSlider.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "tests/support/AccountScreensFixture.h"

namespace {

using Text = std::optional<std::string>;

// Signs in as a company and keeps one plain controller on show. Each panel a test embeds becomes a
// child of that controller, so its buttons can be tapped and its frames measured inside a real
// window.
class KQResumeSearchFiltersTest : public kqx::testing::AccountScreensTest {
  protected:
    // Both heights come off the host: a panel starts 40 points down and is 40 + 49 = 89 points
    // shorter than the host's bounds.
    static constexpr double kPanelTop = 40;
    static constexpr double kOkBarHeight = 49;

    // The scenes are registered here because embed finds a panel by its scene name, so this has to
    // come before any panel is made.
    void SetUp() override {
        AccountScreensTest::SetUp();
        signIn(kCompanyId, "1");
        registerResumeSearchFilterScenes();
        host = show(std::make_shared<ui::ViewController>());
    }

    // Makes the scene's controller and places it as a child of the host. A null return has already
    // been recorded as a failure, so callers only have to stop. Panels embedded one after another
    // get the same frame and cover each other, which is why a test that taps two of them must hide
    // one.
    template <class Panel>
    std::shared_ptr<Panel> embed(const std::string& scene) {
        auto storyboard = ui::Storyboard::storyboardWithName(KQShowsSearchResults::kResumeStoryboard);
        // A missing storyboard and a scene of another class both end as null here, so the one
        // check below covers both.
        auto panel =
            storyboard
                ? std::dynamic_pointer_cast<Panel>(storyboard->instantiateViewControllerWithIdentifier(scene))
                : nullptr;
        // EXPECT and not ASSERT, because GoogleTest's fatal checks need a function that returns
        // void.
        EXPECT_NE(panel, nullptr) << scene;
        if (!panel) return nullptr;
        // The child is added before its view, and didMoveToParentViewController comes last, once
        // the view is in the host and has its frame.
        host->addChildViewController(panel);
        host->view()->addSubview(panel->view());
        const ui::Rect bounds = host->view()->bounds();
        panel->view()->setFrame(
            ui::Rect::make(0, kPanelTop, bounds.width(), bounds.height() - kPanelTop - kOkBarHeight));
        panel->didMoveToParentViewController(host.get());
        driver.settle();
        return panel;
    }

    // A button without a title gives an empty string instead of being skipped, so positions in the
    // list still match the buttons.
    static std::vector<std::string> titles(const std::vector<std::shared_ptr<ui::Button>>& buttons) {
        std::vector<std::string> result;
        for (const auto& button : buttons)
            result.push_back(button->titleForState(ui::ControlStateNormal).value_or(""));
        return result;
    }

    // One flag for each button, in order, so a comparison catches a second button left chosen as
    // well as a wrong one.
    static std::vector<bool> selection(const std::vector<std::shared_ptr<ui::Button>>& buttons) {
        std::vector<bool> result;
        for (const auto& button : buttons) result.push_back(button->isSelected());
        return result;
    }

    // The maximum goes to the end of the scale first, so the new minimum is not set against an
    // old, lower maximum. Going from 5-12 to 20-25 directly would set 20 while the maximum still
    // stood at 12.
    static void choose(ui::RangeSlider& slider, double minimum, double maximum) {
        slider.setSelectedMaximum(slider.maxValue());
        slider.setSelectedMinimum(minimum);
        slider.setSelectedMaximum(maximum);
    }

    // A null target gives window coordinates, so the frames of views with different parents can be
    // compared.
    static ui::Rect onScreen(const ui::View& view) { return view.convertRectToView(view.bounds(), nullptr); }

    std::shared_ptr<ui::ViewController> host;
};

// Both option panels go through the same steps by way of their common base type. There is no ok
// here: a tap alone must change the record.
TEST_F(KQResumeSearchFiltersTest, AnOptionPanelShowsAnyAndTheSeekersTextsAndWritesAChoiceAtOnce) {
    auto work = embed<KQWorkExperienceFilterController>("KQWorkExperienceFilterController");
    auto education = embed<KQEducationFilterController>("KQEducationFilterController");
    ASSERT_NE(work, nullptr);
    ASSERT_NE(education, nullptr);
    // The field is a pointer to member, so one loop body can read and write either experience or
    // education of the same kind of record.
    struct Case {
        const char* name;
        std::shared_ptr<KQResumeOptionFilterController> panel;
        std::vector<std::string> options;
        std::optional<std::string> KQShaixuanModel::*field;
    } cases[] = {
        {"work years", work, KQArrayConst::workExperienceArray(), &KQShaixuanModel::experience},
        {"education", education, KQArrayConst::educationalBackgroundArray(), &KQShaixuanModel::education},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One panel at a time, as the results screen shows them.
        for (const auto& other : cases) other.panel->view()->setHidden(other.panel != c.panel);
        // With "不限" put in front, button 0 is the any choice and button n shows option n - 1, so
        // expected[2] is the second text of the option array.
        auto expected = c.options;
        expected.insert(expected.begin(), "不限");
        EXPECT_EQ(titles(c.panel->optionBtns()), expected);

        // An empty option shows "不限" chosen, and the record then holds it.
        auto model = std::make_shared<KQShaixuanModel>();
        (*model).*c.field = "";
        // The panel works on the test's own record: what it writes is read back through the same
        // pointer.
        c.panel->setModel(model);
        EXPECT_EQ((*model).*c.field, "不限");
        EXPECT_TRUE(c.panel->optionBtns()[0]->isSelected());

        // Two taps on one button must make 2. A second tap that was ignored would leave 1, and one
        // that switched the button off would fail the selection check below.
        int confirmed = 0;
        c.panel->setSelectedItemBlock([&] { ++confirmed; });
        ASSERT_TRUE(driver.tap(c.panel->optionBtns()[2]));
        EXPECT_EQ((*model).*c.field, expected[2]);
        EXPECT_EQ(c.panel->choice(), expected[2]);
        // The chosen one again: chosen and confirmed again.
        ASSERT_TRUE(driver.tap(c.panel->optionBtns()[2]));
        EXPECT_EQ(confirmed, 2);
        std::vector<bool> only(expected.size(), false);
        only[2] = true;
        EXPECT_EQ(selection(c.panel->optionBtns()), only);

        // A record shown again sets the buttons from it.
        (*model).*c.field = expected[1];
        // The record was changed without the panel's knowledge, so it is handed over again to
        // bring the buttons into line.
        c.panel->setModel(model);
        only[2] = false;
        only[1] = true;
        EXPECT_EQ(selection(c.panel->optionBtns()), only);
    }
}

// Adds the panel with the remaining filters and the two records that its ok fills: the order goes
// into criteria, and the work type, sex and salaries go into model. The records are made here but
// not handed over, so a test can prepare them first.
class ResumeMorePanelTest : public KQResumeSearchFiltersTest {
  protected:
    void SetUp() override {
        KQResumeSearchFiltersTest::SetUp();
        panel = embed<KQResumeMoreFilterController>("KQResumeMoreFilterController");
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests use
        // panel without checking it.
        ASSERT_NE(panel, nullptr);
        model = std::make_shared<KQShaixuanModel>(KQShaixuanModel::withAnyPayroll());
        criteria = std::make_shared<KQSearchPositonModel>();
    }

    // Hands over both records, which ok needs before it writes. Calling it again sets the controls
    // from whatever the records hold by then.
    void give() {
        panel->setModel(model);
        panel->setSearchModel(criteria);
    }

    std::shared_ptr<ui::RangeSlider> slider(KQSalaryRanges::PayIndex index) const {
        return panel->salaries().slider(index);
    }

    std::shared_ptr<KQResumeMoreFilterController> panel;
    std::shared_ptr<KQShaixuanModel> model;
    std::shared_ptr<KQSearchPositonModel> criteria;
};

TEST_F(ResumeMorePanelTest, ShowsItsChoicesAndTheSlidersScales) {
    EXPECT_EQ(titles(panel->workTypeBtns()), (std::vector<std::string>{"不限", "全职", "兼职", "实习"}));
    EXPECT_EQ(titles(panel->sexBtns()), (std::vector<std::string>{"男", "女"}));
    // The tag is the value stored as gender, not the button's position: the first button has 1 and
    // the second 0.
    EXPECT_EQ(panel->sexBtns()[0]->tag(), 1);
    EXPECT_EQ(panel->sexBtns()[1]->tag(), 0);
    EXPECT_EQ(titles(panel->orderByBtns()), (std::vector<std::string>{"默认", "附近", "最新"}));
    // Order tags start at 1, so the button at index 2 is stored as SearchType "3".
    for (int i = 0; i < 3; ++i) EXPECT_EQ(panel->orderByBtns()[i]->tag(), i + 1);
    // The monthly scale counts in thousands and the other two in single units: 5 to 12 on the
    // monthly slider is written "5000-12000", while 10 to 100 on the hourly one is "10-100".
    struct Case {
        KQSalaryRanges::PayIndex index;
        double lower, upper;
    } cases[] = {{KQSalaryRanges::kMonthly, 1, 30},
                 {KQSalaryRanges::kDaily, 50, 500},
                 {KQSalaryRanges::kHourly, 10, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(slider(c.index)->minValue(), c.lower);
        EXPECT_EQ(slider(c.index)->maxValue(), c.upper);
        // A step of 0 leaves values such as 150.5 possible, so ok has to round them when it
        // writes.
        EXPECT_EQ(slider(c.index)->step, 0);
    }
}

// A salary is written as "0" for the whole scale, "-1" when its switch is off, and otherwise as
// "lower-upper". The hourly case shows that the whole scale is not judged by the rounded numbers:
// 10.4 to 99.6 rounds to both ends, yet is written "10-100" and not "0".
TEST_F(ResumeMorePanelTest, OkWritesTheChoicesAsTheRecordHoldsThem) {
    struct Case {
        const char* name;
        std::function<void()> act;
        Text workType, gender, searchType, mon, day, hour;
    } cases[] = {
        {"nothing touched", [] {}, "不限", "", "1", "0", "0", "0"},
        {"monthly 5 to 12 thousand", [this] { choose(*slider(KQSalaryRanges::kMonthly), 5, 12); }, "不限", "",
         "1", "5000-12000", "0", "0"},
        {"monthly off whatever it shows",
         [this] {
             // A range is chosen before the switch goes off, so the expected "-1" shows that the
             // switch outranks the slider.
             choose(*slider(KQSalaryRanges::kMonthly), 5, 12);
             EXPECT_TRUE(driver.tap(panel->salaries().button(KQSalaryRanges::kMonthly)));
         },
         "不限", "", "1", "-1", "0", "0"},
        {"daily halves round away from zero", [this] { choose(*slider(KQSalaryRanges::kDaily), 150.5, 300); },
         "不限", "", "1", "0", "151-300", "0"},
        {"hourly below a half rounds down", [this] { choose(*slider(KQSalaryRanges::kHourly), 10.4, 99.6); },
         "不限", "", "1", "0", "0", "10-100"},
        {"a switch twice is on again",
         [this] {
             // After two taps the switch is on and the slider untouched, so the result is "0"
             // again and not "-1".
             for (int i = 0; i < 2; ++i)
                 EXPECT_TRUE(driver.tap(panel->salaries().button(KQSalaryRanges::kHourly)));
         },
         "不限", "", "1", "0", "0", "0"},
        {"work type, sex and newest",
         [this] {
             // Index 2 of the work types is "兼职", index 1 of the sexes has tag 0, and index 2 of
             // the orders has tag 3, which gives "兼职", "0" and "3".
             EXPECT_TRUE(driver.tap(panel->workTypeBtns()[2]));
             EXPECT_TRUE(driver.tap(panel->sexBtns()[1]));
             EXPECT_TRUE(driver.tap(panel->orderByBtns()[2]));
         },
         "兼职", "0", "3", "0", "0", "0"},
        {"male", [this] { EXPECT_TRUE(driver.tap(panel->sexBtns()[0])); }, "不限", "1", "1", "0", "0", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one panel, so each starts by giving it fresh records. Without that, the
        // monthly switch turned off in one case would still write "-1" in the next.
        model = std::make_shared<KQShaixuanModel>(KQShaixuanModel::withAnyPayroll());
        criteria = std::make_shared<KQSearchPositonModel>();
        give();
        c.act();
        panel->ok();
        EXPECT_EQ(model->workType, c.workType);
        EXPECT_EQ(model->gender, c.gender);
        EXPECT_EQ(criteria->SearchType, c.searchType);
        EXPECT_EQ(model->MonPayroll, c.mon);
        EXPECT_EQ(model->DayPayroll, c.day);
        EXPECT_EQ(model->HourPayroll, c.hour);
    }
}

TEST_F(ResumeMorePanelTest, ShowingARecordSetsTheControlsFromIt) {
    model->workType = "实习";
    model->gender = "1";
    // The three salaries cover the three forms a record can hold: off, a range, and any.
    model->MonPayroll = "-1";
    model->DayPayroll = "80-200";
    model->HourPayroll = "0";
    criteria->SearchType = "3";
    // A salary range moves its slider and leaves its switch.
    EXPECT_TRUE(driver.tap(panel->salaries().button(KQSalaryRanges::kDaily)));
    give();
    EXPECT_EQ(selection(panel->workTypeBtns()), (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(selection(panel->sexBtns()), (std::vector<bool>{true, false}));
    EXPECT_EQ(selection(panel->orderByBtns()), (std::vector<bool>{false, false, true}));
    EXPECT_FALSE(panel->salaries().button(KQSalaryRanges::kMonthly)->isSelected());
    // The tap before give turned this switch off. The range "80-200" then moved the slider but did
    // not turn the switch on again.
    EXPECT_FALSE(panel->salaries().button(KQSalaryRanges::kDaily)->isSelected());
    EXPECT_EQ(slider(KQSalaryRanges::kDaily)->selectedMinimum(), 80);
    EXPECT_EQ(slider(KQSalaryRanges::kDaily)->selectedMaximum(), 200);
    EXPECT_TRUE(panel->salaries().button(KQSalaryRanges::kHourly)->isSelected());

    // Empty gender and no order: no sex chosen, the default order; ok writes an empty gender.
    model->gender = "";
    // An order that is not set shows as the first button, and ok then writes it as "1".
    criteria->SearchType.reset();
    // A work type no button has leaves the panel's choice.
    model->workType = "临时工";
    give();
    EXPECT_EQ(selection(panel->sexBtns()), (std::vector<bool>{false, false}));
    EXPECT_EQ(selection(panel->orderByBtns()), (std::vector<bool>{true, false, false}));
    panel->ok();
    EXPECT_EQ(model->gender, "");
    // "实习" was left from the first give. No button matches "临时工", so the panel kept its choice and
    // ok replaced the record's text with it.
    EXPECT_EQ(model->workType, "实习");
    EXPECT_EQ(criteria->SearchType, "1");
}

// Only the filter record is handed over. Without the search record ok must leave the filter record
// alone too, and not write half of the choices.
TEST_F(ResumeMorePanelTest, BeforeItHasItsRecordsOkWritesNothing) {
    panel->setModel(model);
    // Set after the handover, so a write of the chosen range would show as "5000-12000" in place
    // of "0".
    model->MonPayroll = "0";
    choose(*slider(KQSalaryRanges::kMonthly), 5, 12);
    panel->ok();
    EXPECT_EQ(model->MonPayroll, "0");
    // A completed ok stores an empty text when no sex is chosen, so a gender still unset means
    // that nothing was written.
    EXPECT_FALSE(model->gender.has_value());
}

TEST_F(ResumeMorePanelTest, TheMarksRideCentredOverTheHandlesWithTheChosenBounds) {
    give();
    auto monthly = slider(KQSalaryRanges::kMonthly);
    // A finger moves the right handle towards the middle.
    const ui::Rect frame = onScreen(*monthly);
    const ui::Rect handle = monthly->rightHandleFrame();
    // The handle's frame is in the slider's own coordinates, so the slider's window origin is
    // added to reach the point to press.
    const auto finger = driver.pressAt({frame.minX() + handle.midX(), frame.minY() + handle.midY()});
    ASSERT_TRUE(finger.has_value());
    ASSERT_TRUE(driver.slideTo(*finger, {frame.minX() + frame.width() * 0.6, frame.minY() + handle.midY()}));
    ASSERT_TRUE(driver.lift(*finger));
    // The value is read back from the slider, not worked out from the 0.6. It only has to be below
    // 30, or the mark's text could match without having followed the drag.
    const double upper = monthly->selectedMaximum();
    ASSERT_LT(upper, 30);
    // The monthly slider is measured after a drag, the other two with their handles still at the
    // ends of the scale.
    for (auto index : {KQSalaryRanges::kMonthly, KQSalaryRanges::kDaily, KQSalaryRanges::kHourly}) {
        SCOPED_TRACE(index);
        auto bar = slider(index);
        const ui::Rect barFrame = onScreen(*bar);
        const std::pair<std::shared_ptr<ui::Button>, ui::Rect> marks[] = {
            {panel->salaries().leftMark(index), bar->leftHandleFrame()},
            {panel->salaries().rightMark(index), bar->rightHandleFrame()}};
        for (const auto& [mark, handleFrame] : marks) {
            const ui::Rect markFrame = onScreen(*mark);
            // The middles may differ by 0.01 to allow for floating point arithmetic.
            EXPECT_NEAR(markFrame.midX(), barFrame.minX() + handleFrame.midX(), 0.01);
            // The vertical axis grows downwards, so the mark's lower edge may reach the handle's
            // upper edge but not pass it.
            EXPECT_LE(markFrame.maxY(), barFrame.minY() + handleFrame.minY() + 0.01);
        }
    }
    // The mark shows the bound rounded to a whole number: an upper bound of 17.6 would read "18".
    EXPECT_EQ(panel->salaries().rightMark(KQSalaryRanges::kMonthly)->currentTitle(),
              std::to_string(static_cast<int>(std::lround(upper))));
    EXPECT_EQ(panel->salaries().leftMark(KQSalaryRanges::kDaily)->currentTitle(), "50");
    EXPECT_EQ(panel->salaries().rightMark(KQSalaryRanges::kHourly)->currentTitle(), "100");
}

TEST_F(ResumeMorePanelTest, TheNearbyOrderAsksFirstAndTheOthersClearTheNearbyArea) {
    give();
    bool located = false;
    int asked = 0;
    // The block writes the area itself and answers whether a place was found. The panel takes
    // order 2 only when the answer is true.
    panel->setSelectedNearbyBlock([&] {
        ++asked;
        criteria->SerachArea = located ? "广东省-深圳市-福田区" : "";
        return located;
    });
    ASSERT_TRUE(driver.tap(panel->orderByBtns()[1]));
    EXPECT_EQ(asked, 1);
    // The block answered false, so the order and the chosen button stay on the default although
    // the tap landed.
    EXPECT_EQ(panel->orderBy(), 1);
    EXPECT_EQ(selection(panel->orderByBtns()), (std::vector<bool>{true, false, false}));

    located = true;
    ASSERT_TRUE(driver.tap(panel->orderByBtns()[1]));
    EXPECT_EQ(panel->orderBy(), 2);
    EXPECT_EQ(criteria->SerachArea, "广东省-深圳市-福田区");
    ASSERT_TRUE(driver.tap(panel->orderByBtns()[2]));
    // Still 2 after the tap on the newest order: only the nearby order asks. The other one empties
    // the area that the block had filled.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(criteria->SerachArea, "");
    EXPECT_EQ(panel->orderBy(), 3);
}

}  // namespace
