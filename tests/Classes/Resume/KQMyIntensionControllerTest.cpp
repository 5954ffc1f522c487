/*
 * Drives the job intention form through taps, typing and picker wheels and checks what reaches a
 * scripted backend. A test usually scripts the answers for the load, the add or the update, opens
 * the form over a plain screen, changes fields, and then compares the fields, the record and the
 * sent headers. A handler has to stand before the form is pushed, because the load goes out on
 * opening. The same form is also opened as a step of the registration, where it loads nothing. The
 * last test covers the arrival time chooser, first over another screen and then over the form.
 */
#include "Classes/Resume/KQMyIntensionController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/forms/KKAreaPicker.h"
#include "Classes/Kit/forms/KQCommonPickerView.h"
#include "Classes/Kit/forms/KQUnitBox.h"
#include "Classes/Kit/forms/PlaceholderTextView.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Resume/KQChooseArriveTimeController.h"
#include "Classes/Resume/KQChoosePositionController.h"
#include "Classes/Resume/KQIntensionModel.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toolbar.h"
#include "sandbox/BackendServer.h"
#include "tests/support/AccountScreensFixture.h"

namespace {

using Form = KQMyIntensionController;

// The same constant scripts an action's answer and counts its requests, so comparing the counts of
// kAdd and kUpdate tells which way a save went.
constexpr const char* kObjectiveLoad = "GetCareerObjective";
constexpr const char* kAdd = "AddCareerObjective";
constexpr const char* kUpdate = "UpdateCareerObjective";

// The helpers work the pickers and choosers much as a person would and leave the checks of the
// result to the tests. An ASSERT inside a void helper ends that helper alone, so the calling test
// goes on after a failed step.
class KQMyIntensionControllerTest : public kqx::testing::AccountScreensTest {
  protected:
    // The base runs first, since signing in works on what it sets up. The scenes must be
    // registered before makeForm asks the storyboard for one.
    void SetUp() override {
        AccountScreensTest::SetUp();
        Form::registerScenes();
        signInAsSeeker();
    }

    // Null when the storyboard is not found or the scene is of another class; the open helpers
    // check for it before they push.
    static std::shared_ptr<Form> makeForm() {
        auto storyboard = ui::Storyboard::storyboardWithName(Form::kStoryboard);
        return std::dynamic_pointer_cast<Form>(storyboard ? storyboard->instantiateViewControllerWithIdentifier(Form::kScene)
                                                          : nullptr);
    }

    // The stored intention the backend answers with.
    void storeIntention(nlohmann::json record) {
        // The handler outlives this call, so it captures the record by value. Storing again
        // between two openings changes what the next load gets, which the loops over cases rely
        // on.
        backend->handle("MemberContacts", kObjectiveLoad, [record](const sandbox::BackendRequest&) {
            return sandbox::envelope("1", "", nlohmann::json::array({record}));
        });
    }
    void accept(const std::string& action) {
        backend->handle("MemberContacts", action,
                        [](const sandbox::BackendRequest&) { return sandbox::envelope("1", "保存成功"); });
    }

    // The form pushed over a screen of the resume, its load answered.
    std::shared_ptr<Form> openFromResume() {
        // A plain screen goes underneath, so that a finished save has something to pop to; the
        // tests read top() != form as the form having left.
        show(std::make_shared<ui::ViewController>());
        auto form = makeForm();
        EXPECT_NE(form, nullptr);
        if (!form) return nullptr;
        // Counted before the push, so the wait is for this opening's load and not an earlier one:
        // with one load already made it waits for the second.
        const size_t loads = requestCount(kObjectiveLoad);
        push(form);
        EXPECT_TRUE(waitForRequest(kObjectiveLoad, loads + 1));
        // The answer taken (a refusal's notice shown) before the test goes on; the busy view
        // "正在获取" has gone with it.
        EXPECT_TRUE(allAnswersLanded());
        EXPECT_EQ(driver.findByClassName("LoadingView", false), nullptr);
        return form;
    }

    // The form as the registration opens it: below it the personal information.
    std::shared_ptr<Form> openFromRegistration() {
        show(std::make_shared<ui::ViewController>());
        auto form = makeForm();
        EXPECT_NE(form, nullptr);
        if (!form) return nullptr;
        // Set before the push, so the flag stands when the form's view loads. No load is awaited
        // here, because the registration sends none.
        form->setIsFromRegister(true);
        return push(form);
    }

    std::shared_ptr<ui::ViewController> top() { return driver.navigationController()->topViewController(); }

    // The form's own row handling decides whether a picker opens or a chooser is pushed. The
    // settle lets that finish before the next step looks for it.
    void selectRow(Form& form, int row, int section = 0) {
        ASSERT_TRUE(driver.selectRow(form.tableView(), section, row));
        driver.settle();
    }

    // List pickers are laid over the window rather than inside the form's view, so the search runs
    // over the window's direct subviews. Null means none is open.
    std::shared_ptr<KQCommonPickerView> listPicker() {
        for (const auto& view : window->subviews())
            if (auto picker = std::dynamic_pointer_cast<KQCommonPickerView>(view)) return picker;
        return nullptr;
    }
    // Turns the open list picker to title and confirms it.
    void pickFromList(const std::string& title) {
        auto picker = listPicker();
        ASSERT_NE(picker, nullptr);
        auto wheel = picker->pickerView.lock();
        ASSERT_NE(wheel, nullptr);
        bool found = false;
        for (int row = 0; row < wheel->numberOfRowsInComponent(0); ++row) {
            if (wheel->titleForRow(row, 0) == title) {
                wheel->selectRowByUser(row, 0);
                found = true;
            }
        }
        ASSERT_TRUE(found) << title;
        // Other views may also read "确定", so a match has to be a button and lie inside this
        // picker. The first one found is tapped and ends the helper; falling out of the loop means
        // there was no such button.
        for (const auto& view : driver.findAllByText("确定")) {
            if (std::dynamic_pointer_cast<ui::Button>(view) && view->isDescendantOf(picker.get())) {
                ASSERT_TRUE(driver.tap(view));
                driver.settle();
                return;
            }
        }
        ADD_FAILURE() << "no confirm button";
    }

    // A dismissed area picker can still be in the window while it hides, so one that is hiding is
    // passed over. That matters when a test opens the picker twice in a row.
    std::shared_ptr<KKAreaPicker> areaPicker() {
        for (const auto& view : window->subviews())
            if (auto picker = std::dynamic_pointer_cast<KKAreaPicker>(view); picker && !picker->isHiding())
                return picker;
        return nullptr;
    }
    // Wheel 0 holds the provinces, 1 the cities and 2 the districts. The rows are read afresh on
    // each call, so turn an upper wheel before a lower one. A title that is not there counts as a
    // failure, but the test goes on.
    static void turn(KKAreaPicker& picker, int component, const std::string& title) {
        auto& wheel = *picker.picker;
        for (int row = 0; row < wheel.numberOfRowsInComponent(component); ++row) {
            if (wheel.titleForRow(row, component) == title) {
                wheel.selectRowByUser(row, component);
                return;
            }
        }
        ADD_FAILURE() << title << " is not on wheel " << component;
    }
    // The wheels' titles where they stand.
    static std::vector<std::string> standing(KKAreaPicker& picker) {
        // One title per wheel, in wheel order. A wheel without a selected row gives an empty
        // string, so the positions still match the wheels.
        std::vector<std::string> titles;
        auto& wheel = *picker.picker;
        for (int component = 0; component < wheel.numberOfComponents(); ++component) {
            const int row = wheel.selectedRowInComponent(component);
            titles.push_back(row < 0 ? std::string() : wheel.titleForRow(row, component));
        }
        return titles;
    }
    void confirm(KKAreaPicker& picker) {
        // The confirm button is item 4 of the toolbar.
        ASSERT_TRUE(driver.tap(picker.toolbar()->viewForItem(4)));
        driver.settle();
    }

    // Clears first, so that the amount replaces what stands there: 9000 over a stored 8000 gives
    // 9000 and not 80009000. An empty amount leaves the field empty, which the missing salary case
    // uses.
    void typeSalary(Form& form, const std::string& amount) {
        ASSERT_TRUE(driver.tap(form.salary()));
        ASSERT_TRUE(driver.clearText());
        ASSERT_TRUE(driver.typeText(amount));
        form.view()->endEditing(true);
        driver.settle();
    }

    // Fills every required field through the form's own controls.
    void fillThroughControls(Form& form) {
        selectRow(form, Form::kWorkTypeRow);
        pickFromList("兼职");
        selectRow(form, Form::kAreaRow);
        // Confirmed without turning a wheel, which takes the place the picker opens at; for an
        // empty area that gives 广东省-深圳市.
        auto picker = areaPicker();
        ASSERT_NE(picker, nullptr);
        confirm(*picker);
        selectRow(form, Form::kPositionRow);
        auto chooser = std::dynamic_pointer_cast<KQChoosePositionController>(top());
        ASSERT_NE(chooser, nullptr);
        // The position classes arrive some time after the chooser is shown. Selecting a row before
        // they are in would find an empty list.
        ASSERT_TRUE(waitFor([&] { return !chooser->dataArr().empty(); }));
        driver.settle();
        ASSERT_TRUE(driver.selectRow(chooser->tableView(), 0, 0));
        driver.settle();
        // The first choice pushes a second chooser of the same class for the level below, so the
        // top screen is fetched again. The choice made there returns to the form.
        auto second = std::dynamic_pointer_cast<KQChoosePositionController>(top());
        ASSERT_NE(second, nullptr);
        ASSERT_TRUE(driver.selectRow(second->tableView(), 0, 0));
        driver.settle();
        typeSalary(form, "6000");
        ASSERT_TRUE(driver.tap(form.danwei()));
        driver.settle();
        pickFromList("元/月");
        selectRow(form, Form::kTimeRow);
        auto times = std::dynamic_pointer_cast<KQChooseArriveTimeController>(top());
        ASSERT_NE(times, nullptr);
        // Row 1 of the arrival times is 一周以内, the value the add test looks for.
        ASSERT_TRUE(driver.selectRow(times->tableView(), 0, 1));
        driver.settle();
    }

    // Keeps the order of rawHeaders and drops the headers that are not among the request's values,
    // so one comparison checks both presence and order.
    static std::vector<std::string> headerNames(const sandbox::BackendRequest& request) {
        std::vector<std::string> names;
        for (const auto& [name, value] : request.rawHeaders) {
            if (request.values.count(name) != 0) names.push_back(name);
        }
        return names;
    }

    // False when the right item is missing or is not the save, as in the registration, where it
    // reads "跳过". The action is called directly, so it runs even while the item is disabled; true
    // says that it ran, not that a request went out.
    bool pressSave(Form& form) {
        auto item = form.navigationItem().rightBarButtonItem();
        if (!item || item->title != "保存") return false;
        item->action(*item);
        driver.settle();
        return true;
    }
};

// The ID makes the next save an update, and Salary holds amount and unit in one string, which the
// form splits over two boxes. Tests copy this record and change or erase one key.
const nlohmann::json kStored = {{"ID", 41},
                                {"JobType", "全职"},
                                {"Area", "广东-深圳-南山区"},
                                {"Position", "珠宝设计师"},
                                {"Salary", "8000元/月"},
                                {"DutyTime", "一个月内"},
                                {"SelfIntroduction", "十年镶嵌经验"}};

// Follows one intention all the way round: loaded, shown, changed, sent and left. The new amount
// proves that the save reads the controls, while the untouched fields must go back as they came.
TEST_F(KQMyIntensionControllerTest, AStoredIntentionFillsTheFormAndIsSavedByUpdateFromTheControls) {
    storeIntention(kStored);
    accept(kUpdate);
    auto form = openFromResume();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->title(), "求职意向");
    EXPECT_EQ(form->workType()->text(), "全职");
    EXPECT_EQ(form->area()->text(), "广东-深圳-南山区");
    EXPECT_EQ(form->position()->text(), "珠宝设计师");
    EXPECT_EQ(form->salary()->text(), "8000");
    EXPECT_EQ(form->danwei()->text(), "元/月");
    EXPECT_EQ(form->time()->text(), "一个月内");
    EXPECT_EQ(form->selfIntroduce()->text(), "十年镶嵌经验");
    auto load = backend->lastRequest(kObjectiveLoad);
    ASSERT_TRUE(load.has_value());
    EXPECT_EQ(headerNames(*load), (std::vector<std::string>{"userId", "userPwd"}));

    typeSalary(*form, "9000");
    // A second press while the save runs sends nothing more.
    auto item = form->navigationItem().rightBarButtonItem();
    ASSERT_NE(item, nullptr);
    // Called without a settle afterwards, so the press inside pressSave follows before the first
    // save has been dealt with.
    item->action(*item);
    ASSERT_TRUE(pressSave(*form));
    ASSERT_TRUE(waitForRequest(kUpdate));
    auto update = backend->lastRequest(kUpdate);
    // The ID goes right after the user and before the fields. The whole list is compared, so a
    // missing or moved header fails it.
    EXPECT_EQ(headerNames(*update), (std::vector<std::string>{"userId", "userPwd", "ID", "JobType", "Area",
                                                              "Position", "Salary", "DutyTime",
                                                              "SelfIntroduction"}));
    EXPECT_EQ(update->userId, kSeekerId);
    EXPECT_EQ(update->value("ID"), "41");
    EXPECT_EQ(update->value("Salary"), "9000元/月");
    EXPECT_EQ(update->value("Area"), "广东-深圳-南山区");
    EXPECT_EQ(update->value("SelfIntroduction"), "十年镶嵌经验");
    EXPECT_EQ(requestCount(kAdd), 0u);
    EXPECT_TRUE(waitFor([&] { return top() != form; }));
    EXPECT_EQ(requestCount(kUpdate), 1u);
}

// Looks at the time between the accepted answer and the end of the pop, when the form is still
// there and could be pressed again.
TEST_F(KQMyIntensionControllerTest, ASavedFormSendsNothingMoreWhileItLeaves) {
    storeIntention(kStored);
    accept(kUpdate);
    auto form = openFromResume();
    ASSERT_NE(form, nullptr);
    typeSalary(*form, "9000");
    ASSERT_TRUE(pressSave(*form));
    ASSERT_TRUE(waitForRequest(kUpdate));
    // Past this point the save is finished and no longer running, so the guard has to hold for a
    // save that has succeeded too.
    ASSERT_TRUE(allAnswersLanded());
    // A tap during the pop, or the leave alert's "保存", finds the save done.
    form->save();
    driver.settle();
    EXPECT_EQ(requestCount(kUpdate), 1u);
    EXPECT_FALSE(form->navigationItem().rightBarButtonItem()->enabled);
}

// No handler is set, so the load and the save both run against the demo backend's own record, and
// what the update wrote must come back at the next opening.
TEST_F(KQMyIntensionControllerTest, AnUpdateTheBackendTookIsWhatTheFormLoadsNextTime) {
    auto form = openFromResume();
    ASSERT_NE(form, nullptr);
    // The demo record needs an ID here; without one the save would be an add.
    ASSERT_TRUE(form->model()->ID.has_value());
    EXPECT_FALSE(form->salary()->text().empty());
    typeSalary(*form, "9500");
    selectRow(*form, Form::kTimeRow);
    auto times = std::dynamic_pointer_cast<KQChooseArriveTimeController>(top());
    ASSERT_NE(times, nullptr);
    ASSERT_TRUE(driver.selectRow(times->tableView(), 0, 0));
    driver.settle();
    ASSERT_TRUE(pressSave(*form));
    ASSERT_TRUE(waitFor([&] { return top() != form; }));

    auto again = openFromResume();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->salary()->text(), "9500");
    // The first form is still held after its pop, so its unit and ID can serve as the expected
    // values.
    EXPECT_EQ(again->danwei()->text(), form->danwei()->text());
    EXPECT_EQ(again->time()->text(), "即时");
    EXPECT_EQ(again->model()->ID, form->model()->ID);
}

// The other branch of the save: a refused load leaves the record without an ID, and the save goes
// out as an add.
TEST_F(KQMyIntensionControllerTest, WithoutAStoredIntentionTheSaveAddsWithoutAnID) {
    refuse("MemberContacts", kObjectiveLoad, "您还没有填写求职意向");
    accept(kAdd);
    auto form = openFromResume();
    ASSERT_NE(form, nullptr);
    // The refused load is silent.
    EXPECT_FALSE(hudShows("您还没有填写求职意向"));
    EXPECT_EQ(form->workType()->text(), "");
    // No unit yet: its box names itself rather than standing empty.
    EXPECT_EQ(form->danwei()->text(), "");
    // The placeholder is not part of the text, so joining amount and unit from text() cannot pick
    // it up.
    EXPECT_EQ(form->danwei()->accessibilityText(), KQUnitBox::kPlaceholder);
    fillThroughControls(*form);
    ASSERT_EQ(top(), form);
    ASSERT_TRUE(pressSave(*form));
    ASSERT_TRUE(waitForRequest(kAdd));
    auto add = backend->lastRequest(kAdd);
    EXPECT_EQ(headerNames(*add), (std::vector<std::string>{"userId", "userPwd", "JobType", "Area", "Position",
                                                           "Salary", "DutyTime", "SelfIntroduction"}));
    EXPECT_EQ(add->value("JobType"), "兼职");
    // Two parts only: the picker opened without a district, and a level that is not chosen adds
    // nothing to the text.
    EXPECT_EQ(add->value("Area"), "广东省-深圳市");
    EXPECT_EQ(add->value("Position"), "珠宝设计师");
    EXPECT_EQ(add->value("Salary"), "6000元/月");
    EXPECT_EQ(add->value("DutyTime"), "一周以内");
    // The introduction is optional, but its header is still sent, with an empty value.
    EXPECT_EQ(add->value("SelfIntroduction"), "");
    EXPECT_EQ(requestCount(kUpdate), 0u);
    EXPECT_TRUE(waitFor([&] { return top() != form; }));
}

// Takes one required field away at a time and expects the same message for each, with the form
// kept and nothing sent. The unit and the self introduction are not among the fields tried.
TEST_F(KQMyIntensionControllerTest, EachMissingRequiredFieldStopsTheSaveWithOneMessage) {
    const char* required[] = {"workType", "area", "position", "salary", "time"};
    for (const char* missing : required) {
        SCOPED_TRACE(missing);
        nlohmann::json record = kStored;
        // Maps the control's name to the key of the stored record; a name that is none of the
        // first four falls through to Salary.
        const std::string key = std::string(missing) == "workType" ? "JobType"
                                : std::string(missing) == "area"   ? "Area"
                                : std::string(missing) == "position" ? "Position"
                                : std::string(missing) == "time"     ? "DutyTime"
                                                                     : "Salary";
        // Erased rather than set to an empty string, so the form meets a record without the key.
        record.erase(key);
        storeIntention(record);
        auto form = openFromResume();
        ASSERT_NE(form, nullptr);
        // A missing salary keeps what the field held: empty it as a person would.
        if (key == "Salary") typeSalary(*form, "");
        ASSERT_TRUE(pressSave(*form));
        EXPECT_TRUE(waitForHud(Form::kIncomplete));
        EXPECT_EQ(top(), form);
        // Gives the message time to go, so the next pass waits for its own message and not for
        // this one.
        driver.settle(3);
    }
    EXPECT_EQ(requestCount(kUpdate), 0u);
    EXPECT_EQ(requestCount(kAdd), 0u);
}

// Checks the two static conversions between area text and picker address first, then the same
// rules through a real picker.
TEST_F(KQMyIntensionControllerTest, TheAreaPickerOffersAnyAtEachLevelAndOpensWhereTheAreaStands) {
    struct Text {
        KKAdrress picked;
        std::string area;
    };
    // Address to text. The parts are joined by hyphens up to the first level that is 不限 or unset:
    // 广东, 深圳, 不限 gives 广东-深圳, and 不限 at the province gives an empty text.
    const Text texts[] = {
        {{"广东", "深圳", "南山区"}, "广东-深圳-南山区"},
        {{"广东", "深圳", "不限"}, "广东-深圳"},
        {{"广东", "不限", "不限"}, "广东"},
        {{"不限", "不限", "不限"}, ""},
        {{"广东", std::nullopt, std::nullopt}, "广东"},
        {{std::nullopt, std::nullopt, std::nullopt}, ""},
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(t.area);
        EXPECT_EQ(Form::areaTextForAddress(t.picked), t.area);
    }
    struct Default {
        std::string area;
        KKAdrress opensAt;
    };
    // Text to the address the picker opens at. An empty text falls back on 广东省 and 深圳市, one to
    // three parts fill the levels from the top, and four parts fit no address, so all three levels
    // stay unset.
    const Default defaults[] = {
        {"", {"广东省", "深圳市", std::nullopt}},
        {"北京", {"北京", std::nullopt, std::nullopt}},
        {"广东-广州", {"广东", "广州", std::nullopt}},
        {"广东-深圳-南山区", {"广东", "深圳", "南山区"}},
        {"a-b-c-d", {std::nullopt, std::nullopt, std::nullopt}},
    };
    for (const auto& d : defaults) {
        SCOPED_TRACE(d.area);
        EXPECT_EQ(Form::defaultAddressForArea(d.area), d.opensAt);
    }

    // Through the picker: an empty area opens at 广东, 深圳; a district "不限" keeps the city,
    // and the picked area goes into the record at once.
    refuse("MemberContacts", kObjectiveLoad, "");
    auto form = openFromResume();
    ASSERT_NE(form, nullptr);
    selectRow(*form, Form::kAreaRow);
    auto picker = areaPicker();
    ASSERT_NE(picker, nullptr);
    auto opened = standing(*picker);
    // Three wheels stand even though the default names no district.
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0], "广东省");
    EXPECT_EQ(opened[1], "深圳市");
    turn(*picker, 2, "不限");
    confirm(*picker);
    EXPECT_EQ(form->area()->text(), "广东省-深圳市");
    EXPECT_EQ(form->model()->Area, "广东省-深圳市");

    selectRow(*form, Form::kAreaRow);
    picker = areaPicker();
    ASSERT_NE(picker, nullptr);
    // 不限 at the province empties the whole area, the city included: 广东省-深圳市 becomes an empty text.
    turn(*picker, 0, "不限");
    confirm(*picker);
    EXPECT_EQ(form->area()->text(), "");
}

// Joining must undo the splitting exactly, or a save would alter a salary nobody touched.
TEST_F(KQMyIntensionControllerTest, TheStoredSalaryIsSplitIntoAmountAndUnitAndSentBackUnchanged) {
    struct Case {
        std::string salary;
        std::string amount;
        std::string unit;
    };
    // A unit at the end is cut off: 150元/日 gives 150 and 元/日. 面议 has no unit, so it stays whole as
    // the amount.
    const Case cases[] = {
        {"8000元/月", "8000", "元/月"},
        {"150元/日", "150", "元/日"},
        {"元/年", "", "元/年"},
        {"面议", "面议", ""},
    };
    accept(kUpdate);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.salary);
        const auto [amount, unit] = Form::splitSalary(c.salary);
        EXPECT_EQ(amount, c.amount);
        EXPECT_EQ(unit, c.unit);
        // 元/年 leaves no amount, and an empty salary stops the save as incomplete, so this case
        // ends with the split.
        if (c.amount.empty()) continue;
        nlohmann::json record = kStored;
        record["Salary"] = c.salary;
        storeIntention(record);
        auto form = openFromResume();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->salary()->text(), c.amount);
        EXPECT_EQ(form->danwei()->text(), c.unit);
        const size_t before = requestCount(kUpdate);
        ASSERT_TRUE(pressSave(*form));
        ASSERT_TRUE(waitForRequest(kUpdate, before + 1));
        // Nothing was edited, so the joined text must equal the stored one; for 面议 the unit added
        // is empty.
        EXPECT_EQ(backend->lastRequest(kUpdate)->value("Salary"), c.salary);
        // The answer taken: the form goes.
        ASSERT_TRUE(waitFor([&] { return top() != form; }));
    }
}

// Returning from a chooser fills the form from its record again, so whatever was picked or typed
// has to be in the record by then. The test enters such values first and goes through two choosers
// afterwards.
TEST_F(KQMyIntensionControllerTest, PickedAndTypedValuesStayBesideWhatAChooserBringsBack) {
    refuse("MemberContacts", kObjectiveLoad, "");
    auto form = openFromResume();
    ASSERT_NE(form, nullptr);
    selectRow(*form, Form::kWorkTypeRow);
    pickFromList("实习");
    typeSalary(*form, "120");
    ASSERT_TRUE(driver.tap(form->danwei()));
    driver.settle();
    pickFromList("元/日");
    ASSERT_TRUE(driver.tap(form->selfIntroduce()));
    ASSERT_TRUE(driver.typeText("肯吃苦"));
    form->view()->endEditing(true);

    // The arrival time's chooser, then the position classes down two levels.
    selectRow(*form, Form::kTimeRow);
    auto times = std::dynamic_pointer_cast<KQChooseArriveTimeController>(top());
    ASSERT_NE(times, nullptr);
    EXPECT_EQ(times->title(), "选择到岗时间");
    ASSERT_TRUE(driver.selectRow(times->tableView(), 0, 5));
    driver.settle();
    ASSERT_EQ(top(), form);
    selectRow(*form, Form::kPositionRow);
    auto chooser = std::dynamic_pointer_cast<KQChoosePositionController>(top());
    ASSERT_NE(chooser, nullptr);
    ASSERT_TRUE(waitFor([&] { return !chooser->dataArr().empty(); }));
    driver.settle();
    ASSERT_TRUE(driver.selectRow(chooser->tableView(), 0, 1));
    driver.settle();
    auto second = std::dynamic_pointer_cast<KQChoosePositionController>(top());
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(driver.selectRow(second->tableView(), 0, 0));
    driver.settle();
    ASSERT_EQ(top(), form);

    EXPECT_EQ(form->workType()->text(), "实习");
    EXPECT_EQ(form->salary()->text(), "120");
    EXPECT_EQ(form->danwei()->text(), "元/日");
    EXPECT_EQ(form->selfIntroduce()->text(), "肯吃苦");
    EXPECT_EQ(form->time()->text(), "待定");
    // The second chooser has left the stack but is still held here, so its list supplies the
    // expected name.
    EXPECT_EQ(form->position()->text(), second->dataArr().front().name);
    // Each filled row lights its icon.
    for (const auto& field : {form->workType(), form->position(), form->salary(), form->time()}) {
        // The icon is the first image view beside the field in its row.
        std::shared_ptr<ui::ImageView> icon;
        for (const auto& sibling : field->superview()->subviews())
            if ((icon = std::dynamic_pointer_cast<ui::ImageView>(sibling))) break;
        ASSERT_NE(icon, nullptr);
        EXPECT_TRUE(icon->isHighlighted()) << field->accessibilityLabel();
    }
    // The area was not picked, and neither chooser's return may fill it.
    EXPECT_EQ(form->area()->text(), "");
}

// The question depends on isChange, which a tapped row sets and typed text does not. The three
// passes try typing alone, then "不保存", then "保存".
TEST_F(KQMyIntensionControllerTest, LeavingAsksOnlyAfterARowWasTapped) {
    refuse("MemberContacts", kObjectiveLoad, "");
    // Typing alone: no question.
    auto form = openFromResume();
    ASSERT_NE(form, nullptr);
    typeSalary(*form, "5000");
    form->back();
    driver.settle();
    EXPECT_EQ(driver.topmostAlertView(), nullptr);
    EXPECT_NE(top(), form);

    // After a row tap: "不保存" leaves without a save.
    form = openFromResume();
    selectRow(*form, Form::kWorkTypeRow);
    pickFromList("全职");
    EXPECT_TRUE(form->isChange());
    form->back();
    driver.settle();
    ASSERT_TRUE(waitForAlert("是否保存修改"));
    EXPECT_EQ(driver.alertButtonTitles(), (std::vector<std::string>{"不保存", "保存"}));
    ASSERT_TRUE(driver.pressAlertButton("不保存"));
    driver.settle();
    EXPECT_NE(top(), form);

    // "保存" runs the save, whose check stops it here.
    form = openFromResume();
    // The kind of work is the one field filled, so the save started from the alert stops at the
    // check for required fields.
    selectRow(*form, Form::kWorkTypeRow);
    pickFromList("全职");
    form->back();
    driver.settle();
    ASSERT_TRUE(driver.pressAlertButton("保存"));
    EXPECT_TRUE(waitForHud(Form::kIncomplete));
    EXPECT_EQ(top(), form);
    EXPECT_EQ(requestCount(kAdd) + requestCount(kUpdate), 0u);
}

// A failed save must leave the person where they were, with the typed values in place, so that
// pressing again is enough.
TEST_F(KQMyIntensionControllerTest, ARefusedSaveKeepsTheFormAndSaysWhy) {
    struct Case {
        std::string message;
        std::string shown;
    };
    // A refusal shows the backend's own message; one with an empty message shows the general
    // network text instead.
    const Case cases[] = {{"保存失败，请稍后再试", "保存失败，请稍后再试"}, {"", KQProgressHUD::kNotNetWorkText}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        storeIntention(kStored);
        refuse("MemberContacts", kUpdate, c.message);
        auto form = openFromResume();
        ASSERT_NE(form, nullptr);
        typeSalary(*form, "7000");
        const size_t before = requestCount(kUpdate);
        ASSERT_TRUE(pressSave(*form));
        ASSERT_TRUE(waitForRequest(kUpdate, before + 1));
        EXPECT_TRUE(waitForHud(c.shown));
        EXPECT_EQ(top(), form);
        // 7000 is the unsaved amount, the position a loaded value; both have to survive the
        // refusal.
        EXPECT_EQ(form->salary()->text(), "7000");
        EXPECT_EQ(form->position()->text(), "珠宝设计师");
        driver.settle(3);
    }
    // A save that cannot reach the backend keeps the form too.
    storeIntention(kStored);
    failToAnswer("MemberContacts", kUpdate);
    auto form = openFromResume();
    ASSERT_TRUE(pressSave(*form));
    EXPECT_TRUE(waitForHud(KQProgressHUD::kNotNetWorkText));
    EXPECT_EQ(top(), form);
}

TEST_F(KQMyIntensionControllerTest, AFailedLoadLaysTheNoNetworkViewOverTheForm) {
    failToAnswer("MemberContacts", kObjectiveLoad);
    // openFromResume applies here too: the request goes out and is counted, and the failure ends
    // the busy view as an answer would.
    auto form = openFromResume();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(waitFor([&] { return driver.findByClassName("NoNetWorkView", true) != nullptr; }));
}

// Skipping the form and saving it both end the registration with the tab bar as the new root. The
// test goes through skip, incomplete, refused and accepted in turn.
TEST_F(KQMyIntensionControllerTest, AfterARegistrationSkipOrASuccessfulAddShowsTheTabBar) {
    // "跳过".
    auto form = openFromRegistration();
    ASSERT_NE(form, nullptr);
    auto skip = form->navigationItem().rightBarButtonItem();
    ASSERT_NE(skip, nullptr);
    EXPECT_EQ(skip->title, "跳过");
    EXPECT_EQ(requestCount(kObjectiveLoad), 0u);
    skip->action(*skip);
    driver.settle();
    EXPECT_EQ(rootClassName(), "KQCustormTabBarController");

    // An incomplete form stays; a refused add stays with what was typed; an accepted one ends.
    form = openFromRegistration();
    // The right item is taken by "跳过" here, so the save has a button of its own in the form.
    ASSERT_NE(form->saveButton(), nullptr);
    ASSERT_TRUE(driver.tap(form->saveButton()));
    EXPECT_TRUE(waitForHud(Form::kIncomplete));
    EXPECT_EQ(top(), form);
    fillThroughControls(*form);
    refuse("MemberContacts", kAdd, "求职意向已存在");
    ASSERT_TRUE(driver.tap(form->saveButton()));
    EXPECT_TRUE(waitForHud("求职意向已存在"));
    EXPECT_EQ(top(), form);
    EXPECT_NE(rootClassName(), "KQCustormTabBarController");
    EXPECT_EQ(form->salary()->text(), "6000");

    // Replaces the refusal; the same form is then sent again as it stands.
    accept(kAdd);
    ASSERT_TRUE(driver.tap(form->saveButton()));
    EXPECT_TRUE(waitFor([&] { return rootClassName() == "KQCustormTabBarController"; }));
    // One refused and one accepted add. The incomplete press before them sent nothing.
    EXPECT_EQ(requestCount(kAdd), 2u);
    EXPECT_EQ(requestCount(kUpdate), 0u);
}

}  // namespace

namespace {

// What the chooser does depends on the screen below it: an intention form gets the value in its
// record, a plain screen gets nothing, and in both cases the chooser pops.
TEST_F(KQMyIntensionControllerTest, TheArrivalTimesAreListedInOrderAndOnlyTheIntentionTakesOne) {
    auto storyboard = ui::Storyboard::storyboardWithName(KQChooseArriveTimeController::kStoryboard);
    ASSERT_NE(storyboard, nullptr);
    auto makeTimes = [&] {
        return std::dynamic_pointer_cast<KQChooseArriveTimeController>(
            storyboard->instantiateViewControllerWithIdentifier(KQChooseArriveTimeController::kScene));
    };
    // Below another screen: it only goes back.
    auto other = show(std::make_shared<ui::ViewController>());
    auto times = push(makeTimes());
    ASSERT_NE(times, nullptr);
    EXPECT_EQ(times->title(), "选择到岗时间");
    EXPECT_EQ(times->dataArr(),
              (std::vector<std::string>{"即时", "一周以内", "一个月内", "1-3个月", "三个月之后", "待定"}));
    EXPECT_EQ(times->tableView()->numberOfRowsInSection(0), 6);
    // Row 3 is 1-3个月. The plain screen below takes no value, so the pop is all there is to see.
    ASSERT_TRUE(driver.selectRow(times->tableView(), 0, 3));
    driver.settle();
    EXPECT_EQ(top(), other);

    // Over the intention: into its record, shown when it appears again.
    auto form = openFromRegistration();
    // Opening the form as the registration does needs no stored record. The chooser goes straight
    // on top of it, without a row tap.
    push(makeTimes());
    ASSERT_TRUE(driver.selectRow(std::dynamic_pointer_cast<KQChooseArriveTimeController>(top())->tableView(), 0, 3));
    driver.settle();
    EXPECT_EQ(top(), form);
    EXPECT_EQ(form->model()->DutyTime, "1-3个月");
    EXPECT_EQ(form->time()->text(), "1-3个月");
}

}  // namespace
