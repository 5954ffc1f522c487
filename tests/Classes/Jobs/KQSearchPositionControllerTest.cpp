#include "Classes/Jobs/KQSearchPositionController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Jobs/KQChoosePublicTimeController.h"
#include "Classes/Kit/forms/KKAreaPicker.h"
#include "Classes/Kit/lists/KQSearchHistoryCell.h"
#include "Classes/Kit/models/KQSearchHistory.h"
#include "Classes/Kit/models/KQSearchPositonModel.h"
#include "Classes/Kit/models/KQShowsSearchResults.h"
#include "platform/base/Files.h"
#include "platform/base/Paths.h"
#include "platform/kits/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toolbar.h"
#include "tests/support/AccountScreensFixture.h"
#include "tests/support/ScopedRegistration.h"

namespace {

using Strings = std::vector<std::string>;

// Stands in for the position results: keeps what the form hands it.
class ResultsStandIn : public ui::ViewController, public KQShowsSearchResults {
  public:
    std::string className() const override { return "ResultsStandIn"; }
    void setSearchModel(std::shared_ptr<KQSearchPositonModel> searchModel) override {
        this->searchModel = std::move(searchModel);
    }
    std::shared_ptr<KQSearchPositonModel> searchModel;
};

// Joins the four criteria with bars and puts "-" for one that is unset, so a single comparison
// covers them all, as in "黄金|深圳|近两周|兼职". SearchType and positionNum are not part of the text and
// need checks of their own.
std::string describe(const KQSearchPositonModel& model) {
    return model.keyWord.value_or("-") + "|" + model.area.value_or("-") + "|" +
           model.publicTime.value_or("-") + "|" + model.jobType.value_or("-");
}

// Stands in for the history row of the talent screens, which the form makes by its nib's name.
class HistoryRowStandIn : public ui::TableViewCell, public KQShowsSearchCriteria {
  public:
    HistoryRowStandIn() : ui::TableViewCell(ui::TableViewCellStyle::Subtitle, "") {}
    std::string className() const override { return "HistoryRowStandIn"; }
    void setModel(std::shared_ptr<KQSearchPositonModel> model) override {
        this->model = std::move(model);
        // The whole record becomes the row's text, which is what historyRows reads back. A null
        // record shows as "(none)", distinct from the "(no cell)" of a row without a cell.
        textLabel()->setText(this->model ? describe(*this->model) : "(none)");
    }
    std::shared_ptr<KQSearchPositonModel> model;
};

// Fills just the fields that describe prints; a test that cares about SearchType or positionNum
// sets them on the returned value.
KQSearchPositonModel criteria(const std::string& keyWord, const std::string& area,
                              const std::string& publicTime, const std::string& jobType) {
    KQSearchPositonModel model;
    model.keyWord = keyWord;
    model.area = area;
    model.publicTime = publicTime;
    model.jobType = jobType;
    return model;
}

class KQSearchPositionControllerTest : public kqx::testing::AccountScreensTest {
  protected:
    // The scenes have to be registered before pushForm asks the storyboard for the form. The
    // seeker is the default account; a test for another one signs in again before it opens the
    // form.
    void SetUp() override {
        AccountScreensTest::SetUp();
        KQSearchPositionController::registerScenes();
        signInAsSeeker();
    }

    // The form pushed from a tab root, as the search tab opens it.
    std::shared_ptr<KQSearchPositionController> openForm() {
        auto root = std::make_shared<ui::ViewController>();
        root->setTitle("招聘");
        show(root);
        return pushForm();
    }

    // Pushes onto whatever stack is on screen, so show must have run first. A second call puts
    // another form above the first, which the time screen test uses.
    std::shared_ptr<KQSearchPositionController> pushForm() {
        auto board = ui::Storyboard::storyboardWithName(KQSearchPositionController::kStoryboard);
        auto form = std::dynamic_pointer_cast<KQSearchPositionController>(
            board ? board->instantiateViewControllerWithIdentifier(KQSearchPositionController::kScene)
                  : nullptr);
        // A fatal assertion cannot be used in a function that returns a value, so a missing scene
        // is recorded here and the caller gets null.
        EXPECT_NE(form, nullptr);
        if (form) push(form);
        return form;
    }

    // Null when no navigation controller is on screen, so comparing with a form then fails instead
    // of crashing.
    std::shared_ptr<ui::ViewController> top() {
        auto navigation = driver.navigationController();
        return navigation ? navigation->topViewController() : nullptr;
    }

    // Taps the search button and returns the results screen it opened.
    std::shared_ptr<ResultsStandIn> search() {
        EXPECT_TRUE(tap("searchBtn"));
        driver.settle();
        return std::dynamic_pointer_cast<ResultsStandIn>(top());
    }

    // Callers read the form's field or its history rows straight afterwards, so the form must have
    // reappeared by the time this returns.
    void back() {
        EXPECT_TRUE(driver.tapBack());
        driver.settle(1.5);
    }

    // The picker is a direct subview of the window, not of the form, so the search runs there. One
    // that is on its way out counts as gone, and tests can expect null after a cancel even if the
    // view is still attached.
    std::shared_ptr<KKAreaPicker> areaPicker() {
        for (const auto& view : window->subviews())
            if (auto picker = std::dynamic_pointer_cast<KKAreaPicker>(view); picker && !picker->isHiding())
                return picker;
        return nullptr;
    }

    // The label is set first because the form derives the picker's starting rows from the label's
    // text. An empty label therefore starts all three wheels at "不限".
    std::shared_ptr<KKAreaPicker> openAreaPicker(KQSearchPositionController& form, const std::string& label) {
        form.area()->setText(label);
        EXPECT_TRUE(tap("areaRow"));
        driver.settle();
        return areaPicker();
    }

    // Finds the row by its title, so tests do not depend on row numbers, and selects it the way a
    // user's turn of the wheel would. A title that is not on the wheel fails the test but does not
    // stop it. Callers with several parts go from wheel 0 upwards, province before city before
    // district.
    static void pick(KKAreaPicker& picker, int component, const std::string& title) {
        auto& wheel = *picker.picker;
        for (int row = 0; row < wheel.numberOfRowsInComponent(component); ++row) {
            if (wheel.titleForRow(row, component) == title) {
                wheel.selectRowByUser(row, component);
                return;
            }
        }
        ADD_FAILURE() << title << " is not on wheel " << component;
    }

    // Taps a toolbar item of the picker (0 "取消", 4 "确定").
    void tapPickerItem(KKAreaPicker& picker, size_t index) {
        // A failed assertion leaves only this helper; the calling test carries on with its own
        // checks.
        ASSERT_TRUE(driver.tap(picker.toolbar()->viewForItem(index)));
        driver.settle();
    }

    // Reads the rows in the table's order. A row without a cell still adds an entry, so the size
    // of the result always equals the table's row count.
    std::vector<std::string> historyRows(KQSearchPositionController& form) {
        std::vector<std::string> rows;
        auto table = form.tableView();
        for (int row = 0; row < table->numberOfRowsInSection(0); ++row) {
            auto cell = table->cellForRowAtIndexPath({0, row});
            rows.push_back(cell ? cell->textLabel()->text() : "(no cell)");
        }
        return rows;
    }

    // What the footer shows: the clear button, or the notice on white.
    static void expectFooterListing(KQSearchPositionController& form, bool listing) {
        // The button and the notice exclude each other, so one flag decides both, and the
        // background follows it.
        EXPECT_EQ(form.footBtn()->isHidden(), !listing);
        EXPECT_EQ(form.footLabel()->isHidden(), listing);
        EXPECT_EQ(form.footView()->backgroundColor(), listing ? ui::Color::clear() : ui::Color::white());
    }

    // Every file of the position history, the one being cleared away included.
    static size_t positionHistoryFiles() {
        size_t files = 0;
        std::error_code error;
        // With the error code passed in, a cache directory that cannot be opened gives an empty
        // loop and a count of 0 instead of an exception.
        for (const auto& entry : std::filesystem::directory_iterator(base::paths::caches(), error))
            files += entry.path().filename().string().starts_with("PositionSearchHistory.data");
        return files;
    }

    kqx::testing::ScopedScene results_{KQSearchPositionController::kStoryboard,
                                       KQSearchPositionController::kResultsScene,
                                       [] { return std::make_shared<ResultsStandIn>(); }};
    kqx::testing::ScopedNib historyRow_{KQSearchHistoryCell::kNibName,
                                        [] { return std::make_shared<HistoryRowStandIn>(); }};
};

// A visitor gets the form itself and not some other screen in its place. SetUp has already signed
// in a seeker, so the visitor has to replace that account before the form opens.
TEST_F(KQSearchPositionControllerTest, OpensWithTheKeyboardUpAndAnyChoicesAndIsOpenToVisitors) {
    signInAsVisitor();
    auto form = openForm();
    ASSERT_EQ(top(), form);
    EXPECT_EQ(form->title(), "搜索职位");
    EXPECT_TRUE(form->searTextField()->isFirstResponder());
    EXPECT_NE(form->searTextField()->leftView(), nullptr);
    EXPECT_EQ(form->area()->text(), "不限");
    EXPECT_EQ(form->publicTime()->text(), "不限");
    EXPECT_EQ(form->searchModel()->jobType, "不限");
    // Collecting the titles of all selected buttons, and comparing with a list of one, fails both
    // when none is selected and when two are.
    Strings selected;
    for (const auto& button : form->jobTypeButtons())
        if (button->isSelected()) selected.push_back(button->currentTitle().value_or(""));
    EXPECT_EQ(selected, Strings{"不限"});

    // A tap on the form above the list puts the keyboard away.
    ASSERT_TRUE(driver.tap(form->headerView()));
    EXPECT_FALSE(form->searTextField()->isFirstResponder());
}

// Searching with an empty field puts "全部" into the record, and the field shows that word once the
// form is back.
TEST_F(KQSearchPositionControllerTest, AnEmptyKeywordSearchesAllAndKeepsShowingIt) {
    auto form = openForm();
    auto results = search();
    ASSERT_NE(results, nullptr);
    // Comparing the pointers shows that the results hold the form's own record and not a copy with
    // equal values.
    ASSERT_EQ(results->searchModel, form->searchModel());
    EXPECT_EQ(describe(*results->searchModel), "全部|不限|不限|不限");
    back();
    EXPECT_EQ(form->searTextField()->text(), "全部");

    // The same record goes to every results screen, with the field's new keyword.
    type("searTextField", "黄金");
    // The keyword is read from the field at each search, so "黄金" takes the place of the "全部" left
    // by the first one.
    results = search();
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->searchModel, form->searchModel());
    EXPECT_EQ(results->searchModel->keyWord, "黄金");
}

// Choosing a type acts as a radio group: the tapped button becomes the single selected one and its
// title goes into the record at once, before any search.
TEST_F(KQSearchPositionControllerTest, JobTypeButtonsChooseOneTypeForTheSearch) {
    auto form = openForm();
    auto button = [&](const std::string& title) { return driver.findByText(title); };
    struct Step {
        const char* tapped;
        const char* jobType;
    };
    // "全职" comes twice in a row to show that a second tap keeps the button selected and does not
    // toggle it off. "兼职" comes last, so it is the type the search below must carry.
    const Step steps[] = {
        {"全职", "全职"}, {"全职", "全职"}, {"实习", "实习"}, {"不限", "不限"}, {"兼职", "兼职"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.tapped);
        ASSERT_TRUE(driver.tap(button(step.tapped)));
        EXPECT_EQ(form->searchModel()->jobType, step.jobType);
        Strings selected;
        for (const auto& b : form->jobTypeButtons())
            if (b->isSelected()) selected.push_back(b->currentTitle().value_or(""));
        EXPECT_EQ(selected, Strings{step.jobType});
    }
    type("searTextField", "钻石");
    auto results = search();
    ASSERT_NE(results, nullptr);
    // Area and time were never touched, so they go out as "不限" beside the typed keyword and the
    // last type tapped.
    EXPECT_EQ(describe(*results->searchModel), "钻石|不限|不限|兼职");
}

// Checks the way from label to picker twice, once by calling the parsing function and once by
// opening the picker and reading its wheels.
TEST_F(KQSearchPositionControllerTest, ThePickerStartsOnTheAreaTheLabelShows) {
    struct Case {
        const char* label;
        KKAdrress address;
        Strings wheels;
    };
    // The label is split at the hyphens: "广东省-深圳市" gives a province and a city, leaves the
    // district unset, and the third wheel then rests on "不限". An empty label gives the province
    // "不限", whereas four parts give an address with nothing set; both show "不限" on all three
    // wheels.
    const Case cases[] = {
        {"", {"不限", std::nullopt, std::nullopt}, {"不限", "不限", "不限"}},
        {"广东省", {"广东省", std::nullopt, std::nullopt}, {"广东省", "不限", "不限"}},
        {"广东省-深圳市", {"广东省", "深圳市", std::nullopt}, {"广东省", "深圳市", "不限"}},
        {"广东省-深圳市-南山区", {"广东省", "深圳市", "南山区"}, {"广东省", "深圳市", "南山区"}},
        // Four parts are no place the picker knows: it opens on its first rows.
        {"广东省-深圳市-南山区-粤海", {}, {"不限", "不限", "不限"}},
    };
    auto form = openForm();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(KQSearchPositionController::defaultAddressForArea(c.label), c.address);
        auto picker = openAreaPicker(*form, c.label);
        ASSERT_NE(picker, nullptr);
        // The field had the keyboard when the form opened; opening the picker has to take it away.
        EXPECT_FALSE(form->searTextField()->isFirstResponder());
        EXPECT_TRUE(driver.hasText("省市区选择"));
        EXPECT_EQ(picker->selectedRowValueArray, c.wheels);
        // Cancelling leaves the label as it was.
        tapPickerItem(*picker, 0);
        // The picker must be gone before the next round, or openAreaPicker could return this one
        // with its old wheels.
        EXPECT_EQ(areaPicker(), nullptr);
        EXPECT_EQ(form->area()->text(), c.label);
    }
}

// Checks the way back from picker to label: parts left at "不限" are dropped from the end, and the
// rest are joined with hyphens.
TEST_F(KQSearchPositionControllerTest, CommittingThePickerShowsTheMostPreciseChosenPart) {
    struct Case {
        const char* name;
        Strings picked;  // province, then city and district when given
        const char* label;
    };
    // Picking only "广东省" leaves the other two wheels at "不限", so the label is just the province.
    // With "不限" as the province nothing precise remains, and the label reads "不限" instead of
    // becoming empty.
    const Case cases[] = {
        {"a province with any city", {"广东省"}, "广东省"},
        {"a city with any district", {"广东省", "深圳市"}, "广东省-深圳市"},
        {"a district", {"广东省", "深圳市", "南山区"}, "广东省-深圳市-南山区"},
        {"a city without districts", {"广东省", "东莞市"}, "广东省-东莞市"},
        {"any province", {"不限"}, "不限"},
    };
    auto form = openForm();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty label, so the place committed by the case before does not
        // preset the wheels.
        auto picker = openAreaPicker(*form, "");
        ASSERT_NE(picker, nullptr);
        for (size_t component = 0; component < c.picked.size(); ++component)
            pick(*picker, int(component), c.picked[component]);
        tapPickerItem(*picker, 4);
        EXPECT_EQ(form->area()->text(), c.label);
        // The row fits its value to the new text, never cut short.
        window->layoutIfNeeded();
        // The width is compared only after the layout pass, since the label may keep the frame of
        // its former text until then.
        EXPECT_GE(form->area()->frame().width(), form->area()->sizeThatFits({0, 44}).width);
    }
    // An empty district counts as none.
    EXPECT_EQ(KQSearchPositionController::areaTextForAddress({"广东省", "深圳市", ""}), "广东省-深圳市");
    // An empty city also counts as none, so no hyphen is left hanging after the province.
    EXPECT_EQ(KQSearchPositionController::areaTextForAddress({"广东省", "", std::nullopt}), "广东省");

    // The search takes the label as it shows.
    auto results = search();
    ASSERT_NE(results, nullptr);
    // The last case in the table committed "不限", and that is still the label when the search
    // button is tapped.
    EXPECT_EQ(results->searchModel->area, "不限");
    back();
    // Opening on "广东省" already sets the province wheel, so only the city has to be picked here.
    auto picker = openAreaPicker(*form, "广东省");
    ASSERT_NE(picker, nullptr);
    pick(*picker, 1, "深圳市");
    tapPickerItem(*picker, 4);
    results = search();
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->searchModel->area, "广东省-深圳市");
}

TEST_F(KQSearchPositionControllerTest, TheTimeScreenWritesItsChoiceIntoTheFormAndGoesBack) {
    auto form = openForm();
    ASSERT_TRUE(tap("publicTimeRow"));
    driver.settle();
    auto times = std::dynamic_pointer_cast<KQChoosePublicTimeController>(top());
    ASSERT_NE(times, nullptr);
    EXPECT_EQ(times->title(), "选择发布日期");
    Strings rows;
    for (int row = 0; row < times->tableView()->numberOfRowsInSection(0); ++row)
        rows.push_back(times->tableView()->cellForRowAtIndexPath({0, row})->textLabel()->text());
    // The order matters for the selections below: row 2 is "近一周" and row 5 is "近两月".
    EXPECT_EQ(rows, (Strings{"不限", "近三天", "近一周", "近两周", "近一月", "近两月"}));

    ASSERT_TRUE(driver.selectRow(times->tableView(), 0, 2));
    driver.settle();
    // Selecting a row closes the time screen by itself; the test taps no back button here.
    ASSERT_EQ(top(), form);
    // The choice has to reach both the stored value and the label.
    EXPECT_EQ(form->time(), "近一周");
    EXPECT_EQ(form->publicTime()->text(), "近一周");
    window->layoutIfNeeded();
    EXPECT_GE(form->publicTime()->frame().width(), form->publicTime()->sizeThatFits({0, 44}).width);
    auto results = search();
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->searchModel->publicTime, "近一周");
    back();
    EXPECT_EQ(form->publicTime()->text(), "近一周");

    // With another form above, the choice goes to the screen directly below the list only.
    auto upper = pushForm();
    // Both forms have a row of this name; the tap is meant for the upper one, which is on screen.
    ASSERT_TRUE(tap("publicTimeRow"));
    driver.settle();
    times = std::dynamic_pointer_cast<KQChoosePublicTimeController>(top());
    ASSERT_NE(times, nullptr);
    ASSERT_TRUE(driver.selectRow(times->tableView(), 0, 5));
    driver.settle();
    EXPECT_EQ(top(), upper);
    EXPECT_EQ(upper->publicTime()->text(), "近两月");
    // The lower form keeps the choice it was given earlier, although it is still on the same
    // stack.
    EXPECT_EQ(form->time(), "近一周");
}

// Appearing logs "begin" and being covered by the time screen logs "end". The test stops while the
// form is still covered, so a second "begin" must not turn up.
TEST_F(KQSearchPositionControllerTest, TheFormReportsItsPageWhileShown) {
    auto form = openForm();
    ASSERT_TRUE(tap("publicTimeRow"));
    driver.settle();
    // Other screens may log too, so only the events of this form's page are kept.
    Strings events;
    for (const auto& event : kits::Analytics::loggedEvents())
        if (event.page == "搜索职位页") events.push_back(event.event);
    EXPECT_EQ(events, (Strings{"begin", "end"}));
}

TEST_F(KQSearchPositionControllerTest, AHistoryRowSearchesWithItsStoredCriteria) {
    // A company's form lists the position history too, never the resume history.
    signIn(kCompanyId, "1");
    const std::string path = KQSearchHistory::positionHistoryPath();
    // Added first and therefore listed second, since the newest search comes first. The two fields
    // set below are not shown in the row, but they prove later that the stored record is handed
    // over whole.
    auto older = criteria("黄金", "深圳", "近两周", "兼职");
    older.SearchType = "3";
    older.positionNum = 12;
    KQSearchHistory::add(older, path);
    KQSearchHistory::add(criteria("翡翠", "广州", "近三天", "全职"), path);
    // An entry in the other history file; it would show up as a third row if the form read the
    // wrong file for a company.
    KQSearchHistory::add(criteria("简历", "不限", "不限", "不限"), KQSearchHistory::resumeHistoryPath());

    auto form = openForm();
    EXPECT_EQ(historyRows(*form), (Strings{"翡翠|广州|近三天|全职", "黄金|深圳|近两周|兼职"}));
    expectFooterListing(*form, true);
    (void)driver.snapshot("search-form-history");

    // The form's own choices differ; the row searches with what it stored.
    ASSERT_TRUE(driver.tap(driver.findByText("实习")));
    form->area()->setText("浙江省");
    ASSERT_TRUE(driver.selectRow(form->tableView(), 0, 1));
    driver.settle();
    auto results = std::dynamic_pointer_cast<ResultsStandIn>(top());
    ASSERT_NE(results, nullptr);
    // The results get the very object the list holds. Because it is not the form's own record,
    // "实习" and "浙江省" chosen above stay out of this search.
    ASSERT_EQ(results->searchModel, form->dataArr()[1]);
    EXPECT_NE(results->searchModel, form->searchModel());
    EXPECT_EQ(describe(*results->searchModel), "黄金|深圳|近两周|兼职");
    EXPECT_EQ(results->searchModel->SearchType, "3");
    EXPECT_EQ(results->searchModel->positionNum, 12);

    // What the results store while open shows when the form comes back.
    KQSearchHistory::add(criteria("钻石", "深圳", "不限", "不限"), path);
    // The entry above was written while the results covered the form, so it can only show if the
    // form reads the file again on reappearing. It is the newest and takes the first row.
    back();
    EXPECT_EQ(historyRows(*form).front(), "钻石|深圳|不限|不限");
    EXPECT_EQ(historyRows(*form).size(), 3u);
}

// The rows vanish at once, whereas the file may take longer, so the test checks the list directly
// and waits for the file count to reach 0.
TEST_F(KQSearchPositionControllerTest, ClearingEmptiesTheListShowsTheNoticeAndDeletesTheFile) {
    KQSearchHistory::add(criteria("黄金", "深圳", "近两周", "兼职"), KQSearchHistory::positionHistoryPath());
    auto form = openForm();
    ASSERT_EQ(historyRows(*form).size(), 1u);
    // The keyword is edited as the form opens and the keyboard covers the button: a tap on the
    // form's background, between the keyword and the rows, puts it away first.
    ASSERT_TRUE(driver.tapAt(form->headerView()->convertPointToView({100, 69}, nullptr)));
    // The tap must not have hit a row or an entry that opens another screen.
    ASSERT_EQ(top(), form);
    ASSERT_TRUE(tap("footBtn"));
    EXPECT_TRUE(historyRows(*form).empty());
    expectFooterListing(*form, false);
    EXPECT_TRUE(driver.hasText("暂无搜索记录"));
    EXPECT_TRUE(waitFor([] { return positionHistoryFiles() == 0; }));

    // Shown again, it reads the empty history afresh.
    ASSERT_TRUE(tap("publicTimeRow"));
    driver.settle();
    back();
    EXPECT_TRUE(historyRows(*form).empty());
    expectFooterListing(*form, false);
}

// Having no file, a file that cannot be decoded and a file of zero length all lead to the same
// empty list, with the notice shown and the clear button hidden.
TEST_F(KQSearchPositionControllerTest, AMissingOrUnreadableHistoryShowsTheEmptyNotice) {
    struct Case {
        const char* name;
        std::optional<std::string> content;
    };
    const Case cases[] = {
        {"no file", std::nullopt},
        {"not an archive", std::string("this is not an archive")},
        {"an empty file", std::string()},
    };
    // Each round opens a new form after the file is in place.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = KQSearchHistory::positionHistoryPath();
        std::error_code error;
        // Passing the error code keeps the removal from throwing when there is no file to remove,
        // as can be the case in the first round.
        std::filesystem::remove(path, error);
        // An unset content leaves the file missing, while an empty string writes a file of zero
        // length, which is a case of its own.
        if (c.content) ASSERT_TRUE(base::files::writeAtomically(path, *c.content));
        auto form = openForm();
        EXPECT_TRUE(historyRows(*form).empty());
        expectFooterListing(*form, false);
        EXPECT_TRUE(driver.hasText("暂无搜索记录"));
        EXPECT_FALSE(driver.hasText("清空搜索记录"));
    }
}

}  // namespace
