// The three filter panels of the position results, each laid over a host screen below a filter
// bar as the results screen lays them, against the demo backend.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Jobs/KQMoreFilterController.h"
#include "Classes/Jobs/KQSalaryRangeController.h"
#include "Classes/Jobs/KQSearchOrderByTableViewController.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/models/KQSearchPositonModel.h"
#include "Classes/Kit/models/KQShaixuanModel.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "platform/net/HttpEngine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/RangeSlider.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewController.h"
#include "sandbox/BackendServer.h"
#include "tests/support/AccountScreensFixture.h"

namespace {

// The action the sort panel asks the backend for. The sort tests use it to script answers, to look
// up the last request and to count how many were sent.
constexpr const char* kSortAction = "GetSmartsort";
constexpr const char* kStoryboard = "KQSearchPositionController";

// Common ground of the three panel fixtures. SetUp signs in, registers the scenes and shows an
// empty host; a derived fixture or test then calls embed to build one panel on that host, so the
// base SetUp has to run before any embed.
class KQResultFilterPanelsTest : public kqx::testing::AccountScreensTest {
  protected:
    // Where the results screen's filter bar ends, and how high its OK bar is, in the host's view.
    static constexpr double kPanelTop = 44;
    static constexpr double kOkBarHeight = 50;

    // The scenes are registered before any test asks the storyboard for them, and the host is
    // shown last, so that embed finds a host view with real bounds to divide.
    void SetUp() override {
        AccountScreensTest::SetUp();
        signInAsSeeker();
        KQSearchOrderByTableViewController::registerScene();
        KQSalaryRangeController::registerScene();
        KQMoreFilterController::registerScene();
        host = show(std::make_shared<ui::ViewController>());
    }

    // The scene made from the storyboard and laid over the host as a child, as the results
    // screen does.
    template <class Panel>
    std::shared_ptr<Panel> embed(const std::string& scene, double bottomGap = kOkBarHeight) {
        auto storyboard = ui::Storyboard::storyboardWithName(kStoryboard);
        // Fatal gtest assertions need a function returning void, so embed records a plain failure
        // and returns nullptr. Callers have to check the result with ASSERT_NE before using it.
        EXPECT_NE(storyboard, nullptr);
        if (!storyboard) return nullptr;
        // The cast yields nullptr both when no controller was made and when the scene is of
        // another class than Panel; the next check covers both and names the scene.
        auto panel =
            std::dynamic_pointer_cast<Panel>(storyboard->instantiateViewControllerWithIdentifier(scene));
        EXPECT_NE(panel, nullptr) << scene;
        if (!panel) return nullptr;
        host->addChildViewController(panel);
        host->view()->addSubview(panel->view());
        const ui::Rect bounds = host->view()->bounds();
        // The panel gets what is left between the filter bar and the OK bar. In a host 600 high,
        // the default gap gives a panel from 44 to 550, which is 506 high; a gap of 0 lets it
        // reach the bottom.
        panel->view()->setFrame(
            ui::Rect::make(0, kPanelTop, bounds.width(), bounds.height() - kPanelTop - bottomGap));
        // Settling here means callers receive a panel already laid out at its final frame, which
        // the tests need before they compare positions or tap.
        driver.settle();
        return panel;
    }

    // A picture of the window as the next frame shows it (with KQX_SNAPSHOTS set).
    void snapshot(const std::string& name) {
        // Changes made since the last frame may still await layout; forcing it keeps the picture
        // in step with the state the test has just checked.
        window->layoutIfNeeded();
        (void)driver.snapshot(name);
    }

    // The frame of view in window coordinates.
    static ui::Rect onScreen(const ui::View& view) { return view.convertRectToView(view.bounds(), nullptr); }

    std::shared_ptr<ui::ViewController> host;
};

// ---- Salary panel ----

class SalaryPanelTest : public KQResultFilterPanelsTest {
  protected:
    // A fatal failure here keeps the test body from running, so the tests use panel and its
    // monthly slider without checking them again.
    void SetUp() override {
        KQResultFilterPanelsTest::SetUp();
        panel = embed<KQSalaryRangeController>("KQSalaryRangeController");
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(panel->monthlySalaryRangeSlider(), nullptr);
    }

    // Both ends of a slider as one value, so that a single comparison covers them. The comparison
    // is exact, which suits the whole numbers the tests expect here.
    struct Range {
        double minimum;
        double maximum;
        bool operator==(const Range&) const = default;
    };
    static Range rangeOf(const ui::RangeSlider& slider) {
        return {slider.selectedMinimum(), slider.selectedMaximum()};
    }
    // Moves both ends, with minimum expected not to exceed maximum. The upper end first goes to
    // the top of the scale so that the ends don't cross on the way: going from 3-8 straight to a
    // minimum of 10 would put it above the old maximum of 8.
    static void choose(ui::RangeSlider& slider, double minimum, double maximum) {
        slider.setSelectedMaximum(slider.maxValue());
        slider.setSelectedMinimum(minimum);
        slider.setSelectedMaximum(maximum);
    }
    // A button without a title reads as empty text, so a missing mark title shows up as an
    // ordinary mismatch.
    static std::string title(const std::shared_ptr<ui::Button>& mark) {
        return mark->currentTitle().value_or("");
    }

    // The marks stand over their handles: centred on them and just above them.
    static void expectMarksOverHandles(const ui::RangeSlider& slider, const ui::Button& left,
                                       const ui::Button& right) {
        const ui::Rect sliderFrame = onScreen(slider);
        for (const auto& [mark, handle] :
             {std::pair{&left, slider.leftHandleFrame()}, std::pair{&right, slider.rightHandleFrame()}}) {
            const ui::Rect markFrame = onScreen(*mark);
            // Handle frames are relative to the slider, so the slider's window origin is added
            // before they are compared with a mark's window frame. The tolerance only absorbs
            // floating point error.
            EXPECT_NEAR(markFrame.midX(), sliderFrame.minX() + handle.midX(), 0.01);
            // Together with the next check this bounds the gap between mark and handle to 0 to 4
            // points. With a handle top at 100 and a mark 20 high, the mark's bottom has to lie
            // between 96 and 100.
            EXPECT_LE(markFrame.maxY(), sliderFrame.minY() + handle.minY());
            EXPECT_GE(markFrame.minY(), sliderFrame.minY() + handle.minY() - markFrame.height() - 4);
        }
    }

    std::shared_ptr<KQSalaryRangeController> panel;
};

TEST_F(SalaryPanelTest, OkWritesEachPayKindAsOffWholeScaleOrRange) {
    // Each case acts on a freshly filled panel and names the three texts OK must write: "-1" for a
    // pay kind switched off, "0" for one over its whole scale, otherwise "low-high". Monthly
    // sliders count in thousands, so 3.5 to 12.25 is written as "3500-12250"; the hourly ends 20.5
    // and 40.49 become 21 and 40.
    struct Case {
        const char* name;
        std::function<void(KQSalaryRangeController&)> act;
        const char* monthly;
        const char* daily;
        const char* hourly;
    } cases[] = {
        {"all on, whole scales", [](KQSalaryRangeController&) {}, "0", "0", "0"},
        {"monthly switched off",
         [this](KQSalaryRangeController& p) { EXPECT_TRUE(driver.tap(p.monthlyBtn())); }, "-1", "0", "0"},
        {"monthly off whatever its slider shows",
         [this](KQSalaryRangeController& p) {
             // The slider is narrowed before the switch goes off, to show that the switch wins:
             // the result is "-1" and not "3000-8000".
             choose(*p.monthlySalaryRangeSlider(), 3, 8);
             EXPECT_TRUE(driver.tap(p.monthlyBtn()));
         },
         "-1", "0", "0"},
        {"monthly 3 to 8 thousand",
         [](KQSalaryRangeController& p) { choose(*p.monthlySalaryRangeSlider(), 3, 8); }, "3000-8000", "0",
         "0"},
        {"daily 80 to 150", [](KQSalaryRangeController& p) { choose(*p.dailySalaryRangeSlider(), 80, 150); },
         "0", "80-150", "0"},
        {"hourly rounded half away from zero",
         [](KQSalaryRangeController& p) { choose(*p.hourlySalaryRangeSlider(), 20.5, 40.49); }, "0", "0",
         "21-40"},
        {"monthly half thousands",
         [](KQSalaryRangeController& p) { choose(*p.monthlySalaryRangeSlider(), 3.5, 12.25); }, "3500-12250",
         "0", "0"},
        {"only the lower end moved",
         [](KQSalaryRangeController& p) { choose(*p.dailySalaryRangeSlider(), 0, 300); }, "0", "0-300", "0"},
        {"moved away and back to both ends",
         [](KQSalaryRangeController& p) {
             auto& slider = *p.monthlySalaryRangeSlider();
             choose(slider, 4, 9);
             // Back at both ends, the slider has to count as the whole scale again and give "0",
             // not a range spelled out from its end values.
             choose(slider, slider.minValue(), slider.maxValue());
         },
         "0", "0", "0"},
        {"all three off, then daily on again",
         [this](KQSalaryRangeController& p) {
             // The daily button comes twice, so it goes off and on again and ends as "0", while
             // the other two are tapped once and end as "-1".
             for (const auto& button : {p.monthlyBtn(), p.dailyBtn(), p.hourlyBtn(), p.dailyBtn()}) {
                 EXPECT_TRUE(driver.tap(button));
             }
         },
         "-1", "0", "-1"},
    };
    // All cases share one panel. Handing it a new record whose pay kinds are "0" turns the
    // switches on and spreads the sliders over their scales, which clears whatever the case before
    // left behind.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = std::make_shared<KQShaixuanModel>(KQShaixuanModel::withAnyPayroll());
        panel->setModel(model);
        driver.settle();
        c.act(*panel);
        driver.settle();
        // Nothing reaches the record before OK.
        EXPECT_EQ(model->MonPayroll, "0");
        // OK is called directly on the controller, since the OK bar belongs to the host screen and
        // is not part of the panel.
        panel->ok();
        EXPECT_EQ(model->MonPayroll, c.monthly);
        EXPECT_EQ(model->DayPayroll, c.daily);
        EXPECT_EQ(model->HourPayroll, c.hourly);
    }
}

TEST_F(SalaryPanelTest, ARecordShowsItsRangesWithMarksOverTheHandles) {
    auto model = std::make_shared<KQShaixuanModel>();
    model->MonPayroll = "3000-8000";
    model->DayPayroll = "80-150";
    model->HourPayroll = "-1";
    auto hourly = panel->hourlySalaryRangeSlider();
    // The hourly slider gets a recognisable range before the record arrives. The record says "-1"
    // for this kind, so a slider still at 20-40 afterwards shows that switching off doesn't move
    // it.
    choose(*hourly, 20, 40);
    panel->setModel(model);
    driver.settle();
    snapshot("salary-panel");

    auto monthly = panel->monthlySalaryRangeSlider();
    // The record holds yuan and the slider thousands: "3000-8000" is divided by 1000 and shows as
    // 3 to 8. The daily range below is taken over unscaled.
    EXPECT_EQ(rangeOf(*monthly), (Range{3, 8}));
    EXPECT_EQ(title(panel->monthlySalaryLeftMark()), "3");
    EXPECT_EQ(title(panel->monthlySalaryRightMark()), "8");
    EXPECT_TRUE(panel->monthlyBtn()->isSelected());
    expectMarksOverHandles(*monthly, *panel->monthlySalaryLeftMark(), *panel->monthlySalaryRightMark());

    EXPECT_EQ(rangeOf(*panel->dailySalaryRangeSlider()), (Range{80, 150}));
    EXPECT_EQ(title(panel->dailySalaryLeftMark()), "80");
    EXPECT_EQ(title(panel->dailySalaryRightMark()), "150");
    // Off: the switch goes off, the slider stays where it was.
    EXPECT_FALSE(panel->hourlyBtn()->isSelected());
    // The range survives under a switch that is off, and its marks go on naming it.
    EXPECT_EQ(rangeOf(*hourly), (Range{20, 40}));
    EXPECT_EQ(title(panel->hourlySalaryLeftMark()), "20");
    EXPECT_TRUE(driver.hasText("月薪"));
    EXPECT_TRUE(driver.hasText("单位：千元/月"));

    // What it showed is what it writes.
    panel->ok();
    // The way back multiplies by 1000 again, so a record that is shown and confirmed untouched
    // keeps its texts. The hourly kind stays "-1" even though its slider still shows 20-40.
    EXPECT_EQ(model->MonPayroll, "3000-8000");
    EXPECT_EQ(model->DayPayroll, "80-150");
    EXPECT_EQ(model->HourPayroll, "-1");

    // "0" puts the switch on and the slider over its whole scale.
    model->HourPayroll = "0";
    // The same record object is handed over again after a change, so setModel has to read it
    // afresh instead of skipping a record it already holds. The checks follow without settling, so
    // switch, slider and marks must change within the call.
    panel->setModel(model);
    EXPECT_TRUE(panel->hourlyBtn()->isSelected());
    EXPECT_EQ(rangeOf(*hourly), (Range{hourly->minValue(), hourly->maxValue()}));
    EXPECT_EQ(title(panel->hourlySalaryLeftMark()), "0");
    EXPECT_EQ(title(panel->hourlySalaryRightMark()), "100");
}

TEST_F(SalaryPanelTest, AValueThatDoesNotReadLeavesItsPayKindAsItShows) {
    auto monthly = panel->monthlySalaryRangeSlider();
    // Texts that are no pair of numbers, and no text at all. A lone "3000" belongs here too:
    // without a second number it doesn't make a range.
    for (const std::optional<std::string>& value :
         {std::optional<std::string>("3000"), std::optional<std::string>("abc"),
          std::optional<std::string>(""), std::optional<std::string>("-"),
          std::optional<std::string>("1-2-3"), std::optional<std::string>()}) {
        SCOPED_TRACE(value.value_or("(absent)"));
        // Set anew in each round, so that a value wrongly taken over in one round can't pass as
        // the expected range in the next.
        choose(*monthly, 5, 9);
        auto model = std::make_shared<KQShaixuanModel>(KQShaixuanModel::withAnyPayroll());
        model->MonPayroll = value;
        panel->setModel(model);
        EXPECT_EQ(rangeOf(*monthly), (Range{5, 9}));
        EXPECT_TRUE(panel->monthlyBtn()->isSelected());
        // Showing a record must not repair it: the unreadable text, or its absence, stays until
        // OK.
        EXPECT_EQ(model->MonPayroll, value);
        panel->ok();
        // OK writes what the panel shows, 5 to 9 thousand, in place of the text that could not be
        // read.
        EXPECT_EQ(model->MonPayroll, "5000-9000");
    }
}

TEST_F(SalaryPanelTest, DraggingAHandleMovesItsMarkWithIt) {
    auto model = std::make_shared<KQShaixuanModel>(KQShaixuanModel::withAnyPayroll());
    // This puts the handles at 5 and 20, which leaves the right one room to move left without
    // meeting the left one.
    model->MonPayroll = "5000-20000";
    panel->setModel(model);
    driver.settle();
    auto monthly = panel->monthlySalaryRangeSlider();
    // The right handle sits 50 points right of the slider's middle, where a leftward swipe starts.
    ASSERT_TRUE(driver.swipe(monthly, ui::testing::Direction::Left));
    driver.settle();
    // Only the handle under the swipe may move, so the lower end is still exactly 5, while the
    // upper end has to drop from 20 to below 12.
    EXPECT_EQ(monthly->selectedMinimum(), 5);
    EXPECT_LT(monthly->selectedMaximum(), 12);
    // Dragging lands on whole thousands, whereas ends set from code may be fractions such as 3.5.
    // The conversions to int below rely on this and lose nothing.
    EXPECT_EQ(std::fmod(monthly->selectedMaximum(), 1.0), 0.0);
    EXPECT_EQ(title(panel->monthlySalaryRightMark()), std::to_string(int(monthly->selectedMaximum())));
    expectMarksOverHandles(*monthly, *panel->monthlySalaryLeftMark(), *panel->monthlySalaryRightMark());
    panel->ok();
    // An upper end dragged to 9, for example, has to be written as "5000-9000".
    EXPECT_EQ(model->MonPayroll, "5000-" + std::to_string(int(monthly->selectedMaximum()) * 1000));
}

// ---- More panel ----

class MoreFilterPanelTest : public KQResultFilterPanelsTest {
  protected:
    void SetUp() override {
        KQResultFilterPanelsTest::SetUp();
        panel = embed<KQMoreFilterController>("KQMoreFilterController");
        ASSERT_NE(panel, nullptr);
    }

    using Buttons = std::vector<std::shared_ptr<ui::Button>>;
    // Finds an option by its exact title and returns nullptr if the group has none, which the
    // tests also use to check that an option exists.
    static std::shared_ptr<ui::Button> titled(const Buttons& buttons, const std::string& title) {
        for (const auto& button : buttons) {
            if (button->currentTitle() == title) return button;
        }
        return nullptr;
    }
    // Returns every selected title in button order instead of the first one, so a group with two
    // options selected at once fails the comparison.
    static std::vector<std::string> selectedTitles(const Buttons& buttons) {
        std::vector<std::string> titles;
        for (const auto& button : buttons) {
            if (button->isSelected()) titles.push_back(button->currentTitle().value_or(""));
        }
        return titles;
    }
    // Returns false both for a title without a button and for a tap that didn't land. It settles
    // afterwards, so the selection can be read at once.
    bool tapOption(const Buttons& buttons, const std::string& title) {
        auto button = titled(buttons, title);
        const bool tapped = button && driver.tap(button);
        driver.settle();
        return tapped;
    }

    std::shared_ptr<KQMoreFilterController> panel;
};

TEST_F(MoreFilterPanelTest, EmptyFieldsReadAnyOnceGivenAndEachGroupShowsItsValue) {
    // The record mixes the cases on purpose: three groups with a value, one with empty text and
    // one never set.
    auto model = std::make_shared<KQShaixuanModel>(KQShaixuanModel::withAnyPayroll());
    model->workType = "兼职";
    model->experience = "";
    model->education = "本科";
    model->xingZhi = "三资企业";
    // guiMo absent.
    panel->setModel(model);
    driver.settle();
    snapshot("more-filter-panel");

    // Unlike unreadable pay texts, empty or absent fields are filled in by setModel itself, so
    // they already read "不限" in the record before any OK.
    EXPECT_EQ(model->guiMo, "不限");
    EXPECT_EQ(model->experience, "不限");
    EXPECT_EQ(model->workType, "兼职");
    // The text is copied when the table is built, after setModel, while the buttons are shared
    // pointers whose selection is read live in the loop.
    struct Group {
        const char* name;
        Buttons buttons;
        std::optional<std::string> text;
        std::string expected;
    } groups[] = {
        {"work type", panel->workTypeBtns(), panel->workType(), "兼职"},
        {"experience", panel->experienceBtns(), panel->experience(), "不限"},
        {"education", panel->educationBtns(), panel->education(), "本科"},
        {"company nature", panel->xingZhiBtns(), panel->xingZhi(), "三资企业"},
        {"company scale", panel->guiMoBtns(), panel->guiMo(), "不限"},
    };
    for (const auto& g : groups) {
        SCOPED_TRACE(g.name);
        ASSERT_FALSE(g.buttons.empty());
        EXPECT_EQ(g.buttons.front()->currentTitle(), "不限");
        // Comparing with a one-element list demands exactly one selected option as well as the
        // right one.
        EXPECT_EQ(selectedTitles(g.buttons), std::vector<std::string>{g.expected});
        EXPECT_EQ(g.text, g.expected);
    }
}

TEST_F(MoreFilterPanelTest, ATapChoosesOneOptionPerGroupAndOnlyOkWritesIt) {
    auto model = std::make_shared<KQShaixuanModel>(KQShaixuanModel::withAnyPayroll());
    model->workType = "全职";
    panel->setModel(model);
    driver.settle();

    // Two choices in a row in the same group: the second has to release the first, so only "硕士"
    // may be left selected.
    ASSERT_TRUE(tapOption(panel->educationBtns(), "大专"));
    ASSERT_TRUE(tapOption(panel->educationBtns(), "硕士"));
    EXPECT_EQ(selectedTitles(panel->educationBtns()), std::vector<std::string>{"硕士"});
    // Tapping the chosen option keeps it chosen.
    ASSERT_TRUE(tapOption(panel->educationBtns(), "硕士"));
    EXPECT_EQ(selectedTitles(panel->educationBtns()), std::vector<std::string>{"硕士"});
    ASSERT_TRUE(tapOption(panel->workTypeBtns(), "不限"));
    // The table has five rows, so the index 4 used in the scroll below is the last one.
    ASSERT_TRUE(panel->tableView()->numberOfRowsInSection(0) == 5);
    // The last groups may lie below the panel's bottom: scroll them in as a person would.
    panel->tableView()->scrollToRowAtIndexPath({0, 4}, ui::TableViewScrollPosition::Bottom, false);
    driver.settle();
    ASSERT_TRUE(tapOption(panel->guiMoBtns(), "501-1000人"));
    ASSERT_TRUE(tapOption(panel->xingZhiBtns(), "民营企业"));
    // The panel keeps its own text for each group. It already reads "硕士" here, while the record
    // still has the "不限" that setModel filled in.
    EXPECT_EQ(panel->education(), "硕士");
    EXPECT_EQ(model->education, "不限");
    EXPECT_EQ(model->workType, "全职");

    // Closed without OK and opened again: the record's values come back.
    panel->setModel(model);
    // Giving the record again drops the pending choices, which is how reopening the panel forgets
    // a visit that ended without OK.
    EXPECT_EQ(selectedTitles(panel->educationBtns()), std::vector<std::string>{"不限"});
    EXPECT_EQ(selectedTitles(panel->workTypeBtns()), std::vector<std::string>{"全职"});

    ASSERT_TRUE(tapOption(panel->educationBtns(), "硕士"));
    ASSERT_TRUE(tapOption(panel->guiMoBtns(), "501-1000人"));
    panel->ok();
    // Only the two choices made since the record was last given arrive. The earlier taps on "民营企业"
    // and on "不限" for the work type were discarded with the reopening, so those groups keep the
    // record's values.
    EXPECT_EQ(model->education, "硕士");
    EXPECT_EQ(model->guiMo, "501-1000人");
    EXPECT_EQ(model->workType, "全职");
    EXPECT_EQ(model->experience, "不限");
    EXPECT_EQ(model->xingZhi, "不限");
    // The pay kinds are the salary panel's.
    EXPECT_EQ(model->MonPayroll, "0");
}

TEST_F(MoreFilterPanelTest, AValueWithoutAButtonLeavesItsGroupUnselectedAndItsTextAsItWas) {
    // An empty record comes first so that the company scale has a known text, "不限", before the
    // value without a button is given.
    auto model = std::make_shared<KQShaixuanModel>();
    panel->setModel(model);
    EXPECT_EQ(panel->guiMo(), "不限");
    model->guiMo = "2-3人";
    model->workType = "全职";
    panel->setModel(model);
    // No button carries "2-3人", so nothing is selected, yet the panel's own text stays at the
    // earlier "不限" and the record is left alone for now.
    EXPECT_TRUE(selectedTitles(panel->guiMoBtns()).empty());
    EXPECT_EQ(panel->guiMo(), "不限");
    EXPECT_EQ(model->guiMo, "2-3人");
    panel->ok();
    // OK writes the panel's text and not the selection, so the value that had no button is
    // replaced by "不限". The work type did have a button and is kept.
    EXPECT_EQ(model->guiMo, "不限");
    EXPECT_EQ(model->workType, "全职");
}

TEST_F(MoreFilterPanelTest, OkOfAPanelNeverGivenARecordWritesNothing) {
    // Built directly and not from the storyboard, and never laid over the host, so ok and setModel
    // have to work without the panel having been shown.
    auto other = std::make_shared<KQMoreFilterController>();
    other->ok();
    EXPECT_EQ(other->model(), nullptr);
    EXPECT_EQ(other->workType(), std::nullopt);
    // Given a record it never showed a choice for, each text is its own.
    auto model = std::make_shared<KQShaixuanModel>();
    model->workType = "实习";
    other->setModel(model);
    other->ok();
    EXPECT_EQ(model->workType, "实习");
    // The absent field was filled in by setModel, just as it is for a panel on screen.
    EXPECT_EQ(model->guiMo, "不限");
}

// What the panels write, sent as the results screen sends it, filters the demo backend's
// positions: every option the demo data carries finds some, the others find none.
TEST_F(MoreFilterPanelTest, EachOptionAndPayRangeFiltersTheDemoPositions) {
    // The Count of a first page searched with header = value.
    const auto count = [](const std::string& header, const std::string& value) -> std::optional<int> {
        auto account = KQAccountTool::account();
        KQBackendRequest::Headers headers = KQBackendRequest::accountHeaders(account.get());
        for (const auto& [name, text] : {std::pair<std::string, std::string>{"PageIndex", "1"},
                                         {"PageSize", "1"},
                                         {"OperateType", "more"},
                                         {"MonPayroll", "0"},
                                         {"DayPayroll", "0"},
                                         {"HourPayroll", "0"}}) {
            // The header under test replaces its default instead of being sent twice. Asking for
            // "MonPayroll" leaves out the "0" given above and adds only the value passed in.
            if (name != header) headers.emplace_back(name, text);
        }
        headers.emplace_back(header, value);
        // Shared with the completion, which may outlive a wait that gave up.
        struct Outcome {
            std::optional<int> count;
            bool done = false;
        };
        // Both completions hold their own reference to the outcome, so a late answer still writes
        // into live memory after this function has returned.
        auto outcome = std::make_shared<Outcome>();
        KQBackendRequest::post(
            KQService::Center, "MemberContacts", "SearchJobOffersMore", headers,
            [outcome](const nlohmann::json& envelope) {
                const auto it = envelope.find("Count");
                if (it != envelope.end() && it->is_number_integer()) outcome->count = it->get<int>();
                outcome->done = true;
            },
            [outcome] { outcome->done = true; });
        // The lambda returns a value, so a fatal assertion can't be used here. After a timeout the
        // count is still absent, and the callers' ASSERT_TRUE stops the test.
        EXPECT_TRUE(waitFor([&] { return outcome->done; }));
        return outcome->count;
    };
    // The baseline: "PageIndex" is sent with its usual value, so no filter applies and the result
    // counts all positions.
    const std::optional<int> all = count("PageIndex", "1");
    ASSERT_TRUE(all.has_value());

    // Pairs each group of buttons with the request header its choice travels in. The titles are
    // sent unchanged as header values, so button texts and backend data have to match character
    // for character.
    struct Group {
        const char* header;
        Buttons buttons;
        std::vector<std::string> carried;  // the values the demo data uses
    } groups[] = {
        {"JobType", panel->workTypeBtns(), {"全职", "兼职", "实习"}},
        {"ExperienceYear",
         panel->experienceBtns(),
         {"应届毕业生", "1年", "2年", "3-4年", "5-7年", "8-9年", "10年以上"}},
        {"AcademicRequirements",
         panel->educationBtns(),
         {"初中", "高中", "中技", "中专", "大专", "本科", "硕士"}},
        {"CompanyType", panel->xingZhiBtns(), {"民营企业", "三资企业", "国有企业"}},
        {"CompanySize",
         panel->guiMoBtns(),
         {"1-20人", "21-50人", "51-100人", "101-500人", "501-1000人", "1000人以上"}},
    };
    for (const auto& g : groups) {
        SCOPED_TRACE(g.header);
        // Checks the other direction from the loop below: each value in the demo data needs a
        // button, or those positions could not be filtered for.
        for (const auto& value : g.carried) EXPECT_NE(titled(g.buttons, value), nullptr) << value;
        for (const auto& button : g.buttons) {
            const std::string title = button->currentTitle().value_or("");
            // "Any" is no value of the demo data, so without this skip it would land in the branch
            // that expects no positions.
            if (title == KQMoreFilterController::kAny) continue;
            const bool carried = std::find(g.carried.begin(), g.carried.end(), title) != g.carried.end();
            const std::optional<int> found = count(g.header, title);
            ASSERT_TRUE(found.has_value()) << title;
            if (carried) {
                // Both bounds are strict: more than none shows that the value matched, fewer than
                // all shows that the backend did apply the header.
                EXPECT_GT(*found, 0) << title;
                EXPECT_LT(*found, *all) << title;
            } else {
                EXPECT_EQ(*found, 0) << title;
            }
        }
    }

    // The salary panel's examples: each pay kind narrowed finds fewer positions than all.
    for (const auto& [header, range] : {std::pair{"MonPayroll", "3000-8000"},
                                        std::pair{"DayPayroll", "80-150"}, std::pair{"HourPayroll", "-1"}}) {
        SCOPED_TRACE(header);
        // The pay headers also have defaults of "0" in count, so each round narrows one pay kind
        // and leaves the other two at their whole scale.
        const std::optional<int> found = count(header, range);
        ASSERT_TRUE(found.has_value());
        EXPECT_GT(*found, 0);
        EXPECT_LT(*found, *all);
    }
}

// ---- Sort panel ----

class SortPanelTest : public KQResultFilterPanelsTest {
  protected:
    // Reads the texts from the cells and not from the panel's data, so it checks what the table
    // really shows. A missing cell leaves a placeholder, which keeps the later rows at their
    // index.
    std::vector<std::string> rows(const std::shared_ptr<KQSearchOrderByTableViewController>& panel) {
        std::vector<std::string> texts;
        auto table = panel->tableView();
        for (int row = 0; row < table->numberOfRowsInSection(0); ++row) {
            auto cell = table->cellForRowAtIndexPath({0, row});
            texts.push_back(cell ? cell->textLabel()->text() : "(no cell)");
        }
        return texts;
    }
    // A gap of 0, since a tapped row takes effect at once and there is no OK bar to leave room
    // for.
    std::shared_ptr<KQSearchOrderByTableViewController> embedSortPanel() {
        return embed<KQSearchOrderByTableViewController>("KQSearchOrderByTableViewController", 0);
    }
};

TEST_F(SortPanelTest, ShowsTheBackendsOrdersAndWritesAChoiceIntoTheCriteriaBeforeCallingTheBlock) {
    auto panel = embedSortPanel();
    ASSERT_NE(panel, nullptr);
    // The list arrives some time after the panel is shown, so the rows can be read only once the
    // answer has filled data.
    ASSERT_TRUE(waitFor([&] { return panel->data().size() == 4; }));
    driver.settle();
    EXPECT_EQ(rows(panel), (std::vector<std::string>{"智能排序", "距离最近", "最新发布", "薪资最高"}));
    auto request = backend->lastRequest(kSortAction);
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->userId, kSeekerId);
    EXPECT_EQ(rawHeader(*request, "userPwd").has_value(), true);

    auto criteria = std::make_shared<KQSearchPositonModel>();
    criteria->SearchType = "1";
    panel->setSearchModel(criteria);
    std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> seen;
    // The block copies the criteria at the moment it is called. Had the panel called it before
    // writing, the first entry would still hold the "1" set above.
    panel->setSelectedOrderBy([&] { seen.emplace_back(criteria->SearchType, criteria->SearchTypeName); });
    ASSERT_TRUE(driver.selectRow(panel->tableView(), 0, 1));
    driver.settle();
    ASSERT_TRUE(driver.selectRow(panel->tableView(), 0, 3));
    driver.settle();
    // Row 1 gives "2" and row 3 gives "4", each with the row's own text, and two selections make
    // exactly two calls.
    EXPECT_EQ(seen, (decltype(seen){{"2", "距离最近"}, {"4", "薪资最高"}}));
    // The criteria's order is the ticked row.
    std::vector<int> ticked;
    for (int row = 0; row < 4; ++row) {
        auto cell = panel->tableView()->cellForRowAtIndexPath({0, row});
        ASSERT_NE(cell, nullptr);
        if (cell->accessoryType() == ui::TableViewCellAccessoryType::Checkmark) ticked.push_back(row);
    }
    // Rows 1 and 3 were both chosen, but only the last may carry the tick, so choosing a row also
    // has to clear the one before.
    EXPECT_EQ(ticked, std::vector<int>{3});
    snapshot("sort-panel");
    EXPECT_EQ(criteria->SearchType, "4");
    EXPECT_EQ(criteria->SearchTypeName, "薪资最高");
    // Loaded once: showing it again asks nothing more.
    EXPECT_EQ(requestCount(kSortAction), 1u);
}

TEST_F(SortPanelTest, ARefusedUnansweredOrMalformedListLeavesThePanelEmptyWithoutAMessage) {
    // Three ways to end up without a list. Each script sets the backend's next answer and has to
    // run before the panel is embedded, because embedding is what sends the request.
    struct Case {
        const char* name;
        std::function<void()> script;
    } cases[] = {
        {"refused", [this] { refuse("MemberContacts", kSortAction, "暂无排序"); }},
        {"no answer", [this] { failToAnswer("MemberContacts", kSortAction); }},
        {"not a list",
         [this] {
             // The envelope reports success but carries an object where an array is expected, so
             // the panel can't rely on the status alone.
             backend->handle("MemberContacts", kSortAction, [](const sandbox::BackendRequest&) {
                 return sandbox::envelope("1", "", nlohmann::json{{"KeyUrl", "距离最近"}});
             });
         }},
    };
    size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.script();
        auto panel = embedSortPanel();
        ASSERT_NE(panel, nullptr);
        // The backend's count runs on across the cases, so the expected number grows by one for
        // each new panel: 1, 2, then 3.
        ASSERT_TRUE(waitForRequest(kSortAction, ++sent));
        // The answer has been handed to the panel.
        ASSERT_TRUE(waitFor([] { return net::HttpEngine::shared().transfersUnderWay() == 0; }));
        driver.settle();
        EXPECT_TRUE(panel->data().empty());
        EXPECT_EQ(panel->tableView()->numberOfRowsInSection(0), 0);
        EXPECT_TRUE(driver.hudTexts().empty());
        EXPECT_EQ(driver.topmostAlertView(), nullptr);
        // The host lives through all the cases, so each panel is taken off both the view and the
        // controller tree before the next one is laid in the same place.
        panel->view()->removeFromSuperview();
        panel->removeFromParentViewController();
    }
}

TEST_F(SortPanelTest, EntriesWithoutTheirKeysAndAMissingCriteriaOrBlockAreHarmless) {
    // One entry has only its text and the other is a bare number instead of an object. Both have
    // to stay in the list, so that rows and entries keep the same index.
    backend->handle("MemberContacts", kSortAction, [](const sandbox::BackendRequest&) {
        return sandbox::envelope("1", "", nlohmann::json::array({{{"KeyUrl", "最新发布"}}, 7}));
    });
    auto panel = embedSortPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(waitFor([&] { return panel->data().size() == 2; }));
    driver.settle();
    EXPECT_EQ(rows(panel), (std::vector<std::string>{"最新发布", ""}));
    int calls = 0;
    panel->setSelectedOrderBy([&] { ++calls; });
    // No criteria have been given yet: there is nothing to write into, but the block still has to
    // be called once.
    ASSERT_TRUE(driver.selectRow(panel->tableView(), 0, 0));
    EXPECT_EQ(calls, 1);
    auto criteria = std::make_shared<KQSearchPositonModel>();
    panel->setSearchModel(criteria);
    panel->setSelectedOrderBy(nullptr);
    // The reverse case: criteria but no block, and the row of the bare number, so the choice must
    // be written without a call to an empty function.
    ASSERT_TRUE(driver.selectRow(panel->tableView(), 0, 1));
    // An entry without its keys writes empty texts.
    EXPECT_EQ(criteria->SearchType, "");
    EXPECT_EQ(criteria->SearchTypeName, "");
}

}  // namespace
