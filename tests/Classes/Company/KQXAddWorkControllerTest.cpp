/*
 * Drives the position form through its screens against a scripted backend and checks what it
 * shows, what it refuses and what it sends. The fixture signs a company in and registers accepting
 * answers, and a test replaces the one it cares about. The openers put the form over a list that
 * records whether it was told to reload, either as a new position with company defaults or as a
 * change of a stored record. From there a test types, uses choosers or submits, waits for the
 * backend's answers to land, and compares the fields, the record and the recorded requests.
 * Requests accumulate within a test, so loops compare counts with one taken beforehand.
 */
#include "Classes/Company/KQXAddWorkController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Company/KQChooseFuliController.h"
#include "Classes/Company/KQChooseJobTypeController.h"
#include "Classes/Company/KQChooseSalaryController.h"
#include "Classes/Company/KQPositionScreens.h"
#include "Classes/Foundation/KQChooseLocationViewController.h"
#include "Classes/Kit/forms/KKAreaPicker.h"
#include "Classes/Kit/forms/KQUnitBox.h"
#include "Classes/Kit/forms/PlaceholderTextView.h"
#include "Classes/Kit/models/KQPositionInfoModel.h"
#include "Classes/Resume/KQChoosePositionController.h"
#include "platform/device/MapView.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"
#include "sandbox/BackendServer.h"
#include "tests/support/AccountScreensFixture.h"
#include "tests/support/InkTesting.h"

namespace {

using Form = KQXAddWorkController;

// The company query is answered under "MemberContacts" and the two saves under kV12. A handler
// registered with the wrong one of the two would not match the form's request.
constexpr const char* kCompanyInfo = "GetCompanyInfo";
constexpr const char* kAdd = "AddJobOffers";
constexpr const char* kUpdate = "UpdateJobOffers";
constexpr const char* kV12 = "MemberContactsV12";

// The posted positions as the form sees them below itself: a screen told to reload.
class ListBelow : public ui::ViewController, public KQRefreshesPositions {
  public:
    // The flag starts false and nothing else here sets it, so a true value after the alert proves
    // the form called this on the screen below it.
    void setIsNeedRefresh(bool isNeedRefresh) override { needsRefresh = isNeedRefresh; }
    bool needsRefresh = false;
};

// The address holds a single blank, which is where the form parts region from street: "广东-深圳-罗湖区"
// and "水贝二路8号". The coordinates are strings, as the form's six-decimal location text is compared
// with them directly.
const nlohmann::json kCompany = {{"CompanyName", "金辉珠宝"}, {"Tel", "075582345678"},
                                 {"Email", "hr@jinhui.com"},  {"Address", "广东-深圳-罗湖区 水贝二路8号"},
                                 {"Latitude", "22.571000"},   {"Longitude", "114.131000"},
                                 {"CompanyId", 561207}};

class KQXAddWorkControllerTest : public kqx::testing::AccountScreensTest {
  protected:
    // The base fixture is set up first because signing in and the handlers rely on it. Registering
    // again for the same action replaces the answer given here, which is how single tests script
    // refusals and failures.
    void SetUp() override {
        AccountScreensTest::SetUp();
        Form::registerScenes();
        KQChoosePositionController::registerScene();
        signIn(kCompanyId, "1");
        answerCompany(kCompany);
        accept(kAdd);
        accept(kUpdate);
    }

    // The answer carries two records, and the first one, with Tel "old", is a decoy: a form
    // reading the front of the array would show "old" as its phone. The handler captures the
    // company by value because it runs after this function has returned.
    void answerCompany(const nlohmann::json& company) {
        backend->handle("MemberContacts", kCompanyInfo, [company](const sandbox::BackendRequest&) {
            return sandbox::envelope("1", "", nlohmann::json::array({{{"Tel", "old"}}, company}));
        });
    }
    // Also used in the middle of a test to bring back success after a scripted refusal or failure.
    void accept(const std::string& action) {
        backend->handle(kV12, action,
                        [](const sandbox::BackendRequest&) { return sandbox::envelope("1", "发布成功"); });
    }

    // The cast of a null pointer yields null, so a missing storyboard and a scene of another class
    // both come back as null. Callers check for that before touching the form.
    static std::shared_ptr<Form> makeForm() {
        auto storyboard = ui::Storyboard::storyboardWithName(Form::kStoryboard);
        return std::dynamic_pointer_cast<Form>(
            storyboard ? storyboard->instantiateViewControllerWithIdentifier(Form::kScene) : nullptr);
    }

    // A new position's form over the list, its defaults landed.
    std::shared_ptr<Form> openNew() {
        list = std::make_shared<ListBelow>();
        show(list);
        auto form = makeForm();
        EXPECT_NE(form, nullptr);
        if (!form) return nullptr;
        // The mode is set before the push because opening the form is what sends the company
        // query, and a changed position sends none.
        form->setIsAdd(true);
        // Counted before the push, so that a second form opened in the same test waits for its own
        // query: with one already recorded it waits for the second instead of being satisfied by
        // the first.
        const size_t loads = requestCount(kCompanyInfo);
        push(form);
        EXPECT_TRUE(waitForRequest(kCompanyInfo, loads + 1));
        EXPECT_TRUE(allAnswersLanded());
        return form;
    }
    // A new position's form whose company answer is held back until the test releases it.
    std::shared_ptr<Form> openNewWithCompanyAnswerHeld() {
        // The hold must stand before the push, or the answer could land before the test has acted.
        // It matches the company query alone, so other requests are answered as usual.
        backend->holdAnswers(
            [](const sandbox::BackendRequest& request) { return request.action == kCompanyInfo; });
        list = std::make_shared<ListBelow>();
        show(list);
        auto form = makeForm();
        EXPECT_NE(form, nullptr);
        if (!form) return nullptr;
        form->setIsAdd(true);
        push(form);
        // One held answer means the query has reached the backend while the form's fields are
        // still without defaults. That is the moment the tests need for typing or opening a
        // chooser.
        EXPECT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
        return form;
    }
    // A posted position's form over the list, with a copy of the record.
    std::shared_ptr<Form> openChange(const KQPositionInfoModel& record) {
        list = std::make_shared<ListBelow>();
        show(list);
        auto form = makeForm();
        EXPECT_NE(form, nullptr);
        if (!form) return nullptr;
        form->setIsAdd(false);
        // The form works on its own copy, so edits made on screen do not reach the record the test
        // passed in.
        form->setModel(std::make_shared<KQPositionInfoModel>(record));
        return push(form);
    }

    std::shared_ptr<ui::ViewController> top() { return driver.navigationController()->topViewController(); }

    // The ASSERT inside a helper like this one leaves the helper, not the test. The test goes on,
    // and its next check is made on whatever screen is then on top.
    void selectRow(Form& form, int row) {
        ASSERT_TRUE(driver.selectRow(form.tableView(), 0, row));
        driver.settle();
    }

  public:
    // Public because the case tables' lambdas call it through a reference to this fixture class,
    // which protected access would not allow from a test's derived class. An empty text just
    // clears the field. Giving up first responder ends the editing, so the next step finds no
    // field still being typed into.
    void typeInto(const std::shared_ptr<ui::TextField>& field, const std::string& text) {
        ASSERT_TRUE(driver.tap(field));
        ASSERT_TRUE(driver.clearText());
        if (!text.empty()) ASSERT_TRUE(driver.typeText(text));
        field->resignFirstResponder();
        driver.settle();
    }

    // What the company's defaults leave open on a new form, chosen and typed as a person would:
    // the class (naming the position), the choosers' fields, the count and the two texts.
    void fillWhatANewFormLeavesOpen(Form& form, const std::string& duty) {
        // The choices go into the record first and updateUI then shows them; the count and the two
        // texts follow, entered on the fields themselves. The name is left out on purpose: with
        // the class "镶嵌师" and no name, the position is sent as "镶嵌师". Salary and education also
        // stay open, which the checks accept.
        form.model()->PostType = "镶嵌师";
        form.model()->JobType = "全职";
        form.model()->Welfare = "包住";
        form.model()->ExperienceYear = "1年";
        form.updateUI();
        typeInto(form.num(), "2");
        form.duty()->setText(duty);
        form.requestion()->setText("细心");
    }

  protected:
    // Taps the foot button, scrolled into view.
    void submit(Form& form) {
        // The button stands at the foot of the table, so the last point of the content is scrolled
        // into view before the tap. For a content height of 900 the rectangle starts at 899 and is
        // 1 high.
        auto table = form.tableView();
        table->scrollRectToVisible(ui::Rect::make(0, table->contentSize().height - 1, 1, 1), false);
        driver.settle();
        ASSERT_TRUE(driver.tap(form.submitBtn()));
        driver.settle();
    }

    // A stored position whose every field passes the checks.
    static KQPositionInfoModel validRecord() {
        // Tests spoil one or two fields of this record, so a refusal can be traced to what they
        // changed. Three fields are composites the form takes apart: Payroll is low, high and
        // unit, PostCity is region and street around a blank, and "$@$" in JobDescription stands
        // for a line break.
        KQPositionInfoModel record;
        record.ID = "9001";
        record.PostName = "钻石镶嵌师";
        record.PostType = "镶嵌师";
        record.JobType = "全职";
        record.Hiring = "3";
        record.Payroll = "3000-5000元/月";
        record.Welfare = "五险一金,包住";
        record.ExperienceYear = "3-4年";
        record.AcademicRequirements = "大专";
        record.PostEmail = "hr@jinhui.com";
        record.PostPhone = "13900139000";
        record.JobDescription = "镶嵌钻石$@$执模";
        record.Requirements = "三年以上经验";
        record.PostCity = "广东-深圳-罗湖区 水贝二路8号";
        record.Latitude = "22.571000";
        record.Longitude = "114.131000";
        record.PostStatus = "1";
        return record;
    }

    // The order comes from rawHeaders, since a map of values has lost the order of sending.
    // Headers that are not among the request's values are passed over, which leaves the list the
    // form itself is responsible for.
    static std::vector<std::string> headerNames(const sandbox::BackendRequest& request) {
        std::vector<std::string> names;
        for (const auto& [name, value] : request.rawHeaders)
            if (request.values.count(name) != 0) names.push_back(name);
        return names;
    }
    // The values a save carried, but for the request's own id.
    static std::map<std::string, std::string> savedValues(const sandbox::BackendRequest& request) {
        auto values = request.values;
        values.erase("userId");
        return values;
    }
    // The order here is a contract with the expected list in the changed-position test: fourteen
    // fields, then the unit, the duties and the requirements. A field added in one place must be
    // added at the same position in the other.
    std::vector<std::string> texts(Form& form) {
        std::vector<std::string> all;
        for (const auto& field :
             {form.positionType(), form.positionName(), form.jobType(), form.num(), form.salaryStart(),
              form.salaryEnd(), form.fuli(), form.workExperience(), form.edu(), form.email(), form.phone(),
              form.rootAddress(), form.address(), form.location()})
            all.push_back(field->text());
        all.push_back(form.salaryUnit()->text());
        all.push_back(form.duty()->text());
        all.push_back(form.requestion()->text());
        return all;
    }

    // Replaced by each opener, so it refers to the list under the form opened last.
    std::shared_ptr<ListBelow> list;
};

TEST_F(KQXAddWorkControllerTest, ANewFormAsksForTheCompanysDefaultsAndFillsItsEmptyFields) {
    auto form = openNew();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->title(), "发布招聘信息");
    EXPECT_EQ(form->submitBtn()->currentTitle(), "发布职位");
    EXPECT_EQ(form->navigationItem().rightBarButtonItem()->title, "保存");
    EXPECT_EQ(form->duty()->placeholder(), "输入岗位职责");
    EXPECT_EQ(form->requestion()->placeholder(), "输入任职要求");
    auto request = backend->lastRequest(kCompanyInfo);
    ASSERT_TRUE(request.has_value());
    // Only the account's two values travel with this query; the form adds none of its own.
    EXPECT_EQ(headerNames(*request), (std::vector<std::string>{"userId", "userPwd"}));
    // The last record of the answer is the company's.
    EXPECT_EQ(form->phone()->text(), "075582345678");
    EXPECT_EQ(form->email()->text(), "hr@jinhui.com");
    EXPECT_EQ(form->rootAddress()->text(), "广东-深圳-罗湖区");
    EXPECT_EQ(form->address()->text(), "水贝二路8号");
    EXPECT_EQ(form->location()->text(), "22.571000,114.131000");
    // The company's record says nothing about the position, so the name stays open for the user or
    // for a chosen class.
    EXPECT_EQ(form->positionName()->text(), "");
}

// The answer is held so that typing comes first, and each field is then judged by itself.
TEST_F(KQXAddWorkControllerTest, DefaultsFillOnlyFieldsStillEmptyWhenTheyArrive) {
    struct Case {
        const char* name;
        nlohmann::json company;
        std::function<void(KQXAddWorkControllerTest&, Form&)> typeFirst;
        std::vector<std::string> expected;  // phone, email, region, street, location
    };
    // In the first case the street is typed and the region is not, so one company address fills
    // the region and leaves "田贝四路" alone. Latitude and longitude both 0 mean no place and give an
    // empty text, while "22.5" with "0" gives "22.500000,0.000000". Keys missing from the
    // company's record leave their fields empty.
    const std::vector<Case> cases{
        {"typed text wins",
         kCompany,
         [](KQXAddWorkControllerTest& test, Form& form) {
             test.typeInto(form.phone(), "13900139000");
             test.typeInto(form.address(), "田贝四路");
         },
         {"13900139000", "hr@jinhui.com", "广东-深圳-罗湖区", "田贝四路", "22.571000,114.131000"}},
        {"an address without a blank is all street",
         {{"Tel", "1"}, {"Email", ""}, {"Address", "水贝二路8号"}, {"Latitude", "0"}, {"Longitude", "0"}},
         nullptr,
         {"1", "", "", "水贝二路8号", ""}},
        {"22.5 with 0 is still a place",
         {{"Latitude", "22.5"}, {"Longitude", "0"}},
         nullptr,
         {"", "", "", "", "22.500000,0.000000"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answerCompany(c.company);
        auto form = openNewWithCompanyAnswerHeld();
        ASSERT_NE(form, nullptr);
        if (c.typeFirst) c.typeFirst(*this, *form);
        // Releasing before the typing would turn the case round: the defaults would land first and
        // the typed text would merely replace them.
        backend->releaseHeld();
        ASSERT_TRUE(allAnswersLanded());
        EXPECT_EQ((std::vector<std::string>{form->phone()->text(), form->email()->text(),
                                            form->rootAddress()->text(), form->address()->text(),
                                            form->location()->text()}),
                  c.expected);
    }
}

// Covers both ways to get no defaults. A refusal is passed over in silence, while a transport
// failure shows the network notice; in both the form stays open with empty fields.
TEST_F(KQXAddWorkControllerTest, WithoutTheCompanysAnswerTheFieldsStayEmpty) {
    refuse("MemberContacts", kCompanyInfo, "未找到企业信息");
    auto refused = openNew();
    ASSERT_NE(refused, nullptr);
    // A refusal says nothing.
    EXPECT_FALSE(hudShows("未找到企业信息"));
    EXPECT_EQ(refused->phone()->text(), "");
    EXPECT_EQ(refused->location()->text(), "");

    // Replaces the refusal before a second form is opened, so the notice checked below belongs to
    // that form.
    failToAnswer("MemberContacts", kCompanyInfo);
    auto failed = openNew();
    ASSERT_NE(failed, nullptr);
    EXPECT_TRUE(hudShows("获取数据失败，请检查您的网络设置"));
    EXPECT_EQ(failed->phone()->text(), "");
    EXPECT_EQ(failed->rootAddress()->text(), "");
}

// Defaults that arrived while a chooser covered the form used to be wiped on return, as the
// record had been saved with the fields still empty: a default now fills the record too.
TEST_F(KQXAddWorkControllerTest, DefaultsArrivingBehindAChooserAreStillThereOnReturn) {
    auto form = openNewWithCompanyAnswerHeld();
    ASSERT_NE(form, nullptr);
    typeInto(form->positionName(), "执模师");
    selectRow(*form, Form::kJobTypeRow);
    auto chooser = std::dynamic_pointer_cast<KQChooseJobTypeController>(top());
    ASSERT_NE(chooser, nullptr);
    // The release waits until the chooser is on top, so the defaults reach a form that is covered.
    // The return then redraws the form from its record, and whatever had reached only the fields
    // would be lost.
    backend->releaseHeld();
    ASSERT_TRUE(allAnswersLanded());
    ASSERT_TRUE(driver.selectRow(chooser->tableView(), 0, 1));
    driver.settle();
    ASSERT_EQ(top(), form);
    EXPECT_EQ(form->jobType()->text(), "兼职");
    EXPECT_EQ(form->positionName()->text(), "执模师");
    EXPECT_EQ(form->phone()->text(), "075582345678");
    EXPECT_EQ(form->email()->text(), "hr@jinhui.com");
    EXPECT_EQ(form->rootAddress()->text(), "广东-深圳-罗湖区");
    EXPECT_EQ(form->address()->text(), "水贝二路8号");
    EXPECT_EQ(form->location()->text(), "22.571000,114.131000");
}

// Follows a record to the screen and back without an edit, so a loss in either direction shows up
// as a differing value in the request.
TEST_F(KQXAddWorkControllerTest, AChangedPositionShowsItsRecordAndResubmitsItUnchangedByUpdateWithIdLast) {
    auto form = openChange(validRecord());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->submitBtn()->currentTitle(), "更新职位");
    // A stored position has its own contact data, so the company is not asked; its phone stays
    // "13900139000" and not the company's number.
    EXPECT_EQ(requestCount(kCompanyInfo), 0u);
    // Payroll "3000-5000元/月" appears as "3000", "5000" and, further on, "元/月". "镶嵌钻石$@$执模" appears
    // on two lines.
    EXPECT_EQ(texts(*form), (std::vector<std::string>{
                                "镶嵌师", "钻石镶嵌师", "全职", "3", "3000", "5000", "五险一金,包住", "3-4年",
                                "大专", "hr@jinhui.com", "13900139000", "广东-深圳-罗湖区", "水贝二路8号",
                                "22.571000,114.131000", "元/月", "镶嵌钻石\n执模", "三年以上经验"}));
    EXPECT_EQ(form->salaryStart()->clearButtonMode, ui::TextFieldViewMode::Always);
    submit(*form);
    ASSERT_TRUE(waitForRequest(kUpdate));
    auto update = backend->lastRequest(kUpdate);
    // PostStatus is set in the record and still not sent. The names are compared in order, with ID
    // last, which is the one name that sets a change apart from an addition.
    EXPECT_EQ(headerNames(*update),
              (std::vector<std::string>{"userId", "userPwd", "PostName", "PostType", "JobType", "Hiring",
                                        "Payroll", "Welfare", "ExperienceYear", "AcademicRequirements",
                                        "PostEmail", "PostPhone", "JobDescription", "Requirements",
                                        "PostCity", "Latitude", "Longitude", "ID"}));
    EXPECT_EQ(update->userId, kCompanyId);
    EXPECT_EQ(update->value("ID"), "9001");
    EXPECT_EQ(update->value("Payroll"), "3000-5000元/月");
    EXPECT_EQ(update->value("PostCity"), "广东-深圳-罗湖区 水贝二路8号");
    EXPECT_EQ(update->value("Latitude"), "22.571000");
    EXPECT_EQ(update->value("Longitude"), "114.131000");
    EXPECT_EQ(requestCount(kAdd), 0u);
}

TEST_F(KQXAddWorkControllerTest, ANewPositionIsAddedWithoutIdAndItsLineBreaksTravelAsMarks) {
    auto form = openNew();
    ASSERT_NE(form, nullptr);
    // The text mixes both kinds of line break. "\r\n" has to become a single mark, not two, so
    // three lines give "镶嵌$@$执模$@$抛光".
    fillWhatANewFormLeavesOpen(*form, "镶嵌\r\n执模\n抛光");
    submit(*form);
    ASSERT_TRUE(waitForRequest(kAdd));
    auto add = backend->lastRequest(kAdd);
    EXPECT_FALSE(add->has("ID"));
    // With no ID to follow it, Longitude closes the list.
    EXPECT_EQ(headerNames(*add).back(), "Longitude");
    EXPECT_EQ(add->value("JobDescription"), "镶嵌$@$执模$@$抛光");
    // A class chosen with the name still empty named the position.
    EXPECT_EQ(add->value("PostName"), "镶嵌师");
    // Both amounts were left empty, and the pay then goes out as "面议" whatever the unit box holds.
    EXPECT_EQ(add->value("Payroll"), "面议");
    EXPECT_EQ(add->value("AcademicRequirements"), "");
    EXPECT_EQ(add->value("PostPhone"), "075582345678");
    EXPECT_EQ(requestCount(kUpdate), 0u);
}

// The company's telephone is free text, the form's phone digits and "、" only: the default used
// to be the company's text as written, which the form then refused on its own submit.
TEST_F(KQXAddWorkControllerTest, TheCompanysTelephoneFillsThePhoneAsTheCheckTakesIt) {
    // Hyphens, blanks and brackets are dropped and a full-width comma becomes "、". So
    // "0755-82345678，13900139000" turns into "075582345678、13900139000", still two numbers and not
    // one long run of digits.
    const std::pair<const char*, const char*> cases[] = {
        {"0755-82345678", "075582345678"},
        {"0755 8234 5678", "075582345678"},
        {"(0755)82345678", "075582345678"},
        {"0755-82345678、139 0013 9000", "075582345678、13900139000"},
        {"0755-82345678，13900139000", "075582345678、13900139000"},
        {"13900139000", "13900139000"},
    };
    for (const auto& [tel, phone] : cases) {
        SCOPED_TRACE(tel);
        auto company = kCompany;
        company["Tel"] = tel;
        answerCompany(company);
        auto form = openNew();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->phone()->text(), phone);
        fillWhatANewFormLeavesOpen(*form, "镶嵌");
        // Saves from earlier rounds stay recorded, so the count is taken just before the submit
        // and one more is awaited.
        const size_t sent = requestCount(kAdd);
        submit(*form);
        EXPECT_FALSE(hudShows(Form::kBadPhone));
        ASSERT_TRUE(waitForRequest(kAdd, sent + 1));
        EXPECT_EQ(backend->lastRequest(kAdd)->value("PostPhone"), phone);
        // Closing the alert ends the round with the form gone, so the next telephone starts from a
        // newly opened form with no alert above it.
        ASSERT_TRUE(waitForAlert(Form::kPostedText));
        ASSERT_TRUE(driver.pressAlertButton("好的"));
        driver.settle();
    }
}

// The unit's box stood empty beside "最高" until a unit was chosen: it says what it is for, in
// the placeholder grey, while the unit itself (what is sent and checked) stays empty.
TEST_F(KQXAddWorkControllerTest, TheUnitBoxNamesItselfUntilAUnitIsChosen) {
    auto form = openNew();
    ASSERT_NE(form, nullptr);
    auto unit = std::dynamic_pointer_cast<KQUnitBox>(form->salaryUnit());
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->text(), "");
    EXPECT_TRUE(driver.hasText(KQUnitBox::kPlaceholder));
    // Inside its border the box draws the word.
    const ui::Rect inside = unit->bounds().insetBy(3, 3);
    // The inset leaves out 3 points on each side, so the border's own lines do not count as ink
    // and what is measured is the word drawn inside.
    const auto placeholder = kqx::testing::inkWithin(*unit, inside);
    ASSERT_TRUE(placeholder.has_value());
    EXPECT_GT(placeholder->width(), 10);
    // The placeholder must not leak into the pay: with the box still unset the form reports "面议",
    // not a text ending in the box's label.
    EXPECT_EQ(form->getSalaryAndUnit(), "面议");

    // Setting the record and calling updateUI stands in for a return from the unit chooser. The
    // text and the accessibility text then both give the unit.
    form->model()->Payroll = "3000-5000元/月";
    form->updateUI();
    EXPECT_EQ(unit->text(), "元/月");
    EXPECT_EQ(unit->accessibilityText(), "元/月");
    EXPECT_EQ(form->getSalaryAndUnit(), "3000-5000元/月");
}

// The order is completeness, count, salary, e-mail, phone. Cases named "before" break two checks
// at once and expect the earlier one's message; a record with a single fault could not show the
// order.
TEST_F(KQXAddWorkControllerTest, TheChecksRunInOrderAndStopAtTheFirstFailure) {
    struct Case {
        const char* name;
        std::function<void(KQPositionInfoModel&)> change;
        std::function<void(KQXAddWorkControllerTest&, Form&)> type;
        std::optional<std::string> error;  // nullopt: sent
    };
    // The returned lambda copies the pointer and outlives this call, which is fine for the string
    // literals passed here; a pointer into a temporary string would dangle.
    auto typeNum = [](const char* text) {
        return [text](KQXAddWorkControllerTest& test, Form& form) { test.typeInto(form.num(), text); };
    };
    auto amounts = [](const char* low, const char* high) {
        return [low, high](KQXAddWorkControllerTest& test, Form& form) {
            test.typeInto(form.salaryStart(), low);
            test.typeInto(form.salaryEnd(), high);
        };
    };
    // A case can spoil the record before the form opens, through change, or the fields afterwards,
    // through type. The limits are visible in the rows: a count of 0 passes while -1 and 2.5 do
    // not, and no amounts pass while one amount, or two without a unit, do not.
    const std::vector<Case> cases{
        {"empty name before a bad count",
         [](auto& r) {
             // The class is cleared along with the name because an empty name takes the class's
             // text, and the form would then be complete.
             r.PostName = "";
             r.PostType = "";
         },
         typeNum("-1"), Form::kIncomplete},
        {"empty welfare", [](auto& r) { r.Welfare = ""; }, nullptr, Form::kIncomplete},
        {"empty duties", [](auto& r) { r.JobDescription = ""; }, nullptr, Form::kIncomplete},
        {"empty place",
         [](auto& r) {
             // Both coordinates at 0 count as no place chosen, so the location is missing even
             // though the strings are not empty.
             r.Latitude = "0";
             r.Longitude = "0";
         },
         nullptr, Form::kIncomplete},
        {"count -1 before a bad salary", nullptr,
         [](KQXAddWorkControllerTest& test, Form& form) {
             test.typeInto(form.num(), "-1");
             test.typeInto(form.salaryEnd(), "");
         },
         Form::kBadHiring},
        {"count 2.5", nullptr, typeNum("2.5"), Form::kBadHiring},
        {"count 0", nullptr, typeNum("0"), std::nullopt},
        {"one amount", nullptr, amounts("3000", ""), Form::kBadSalary},
        {"two amounts without a unit", [](auto& r) { r.Payroll = "面议"; }, amounts("3000", "5000"),
         Form::kBadSalary},
        {"no amounts whatever the unit", nullptr, amounts("", ""), std::nullopt},
        {"bad e-mail before a bad phone",
         [](auto& r) {
             r.PostEmail = "hr@";
             r.PostPhone = "x";
         },
         nullptr, Form::kBadEmail},
        {"empty e-mail and education",
         [](auto& r) {
             r.PostEmail = "";
             r.AcademicRequirements = "";
         },
         nullptr, std::nullopt},
        {"phone with a hyphen", [](auto& r) { r.PostPhone = "0755-12345678"; }, nullptr, Form::kBadPhone},
        {"no phone", [](auto& r) { r.PostPhone = ""; }, nullptr, Form::kBadPhone},
        {"two numbers joined by 、", [](auto& r) { r.PostPhone = "13900139000、075582345678"; }, nullptr,
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KQPositionInfoModel record = validRecord();
        if (c.change) c.change(record);
        auto form = openChange(record);
        ASSERT_NE(form, nullptr);
        if (c.type) c.type(*this, *form);
        const size_t sent = requestCount(kUpdate);
        submit(*form);
        if (c.error) {
            // A refused submit has three signs: the message, an unchanged request count, and the
            // form still on top with the user's input.
            EXPECT_TRUE(hudShows(*c.error));
            EXPECT_EQ(requestCount(kUpdate), sent);
            EXPECT_EQ(top(), form);
        } else {
            EXPECT_TRUE(waitForRequest(kUpdate, sent + 1));
            EXPECT_TRUE(waitForAlert(Form::kPostedText));
            ASSERT_TRUE(driver.pressAlertButton("好的"));
            driver.settle();
        }
    }
}

TEST_F(KQXAddWorkControllerTest, EmptyAmountsSendNegotiableAndTheUnitsMakeThemZero) {
    KQPositionInfoModel record = validRecord();
    record.Payroll = "面议";
    auto form = openChange(record);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->salaryStart()->text(), "");
    EXPECT_EQ(form->salaryEnd()->text(), "");
    // A unit chosen with both amounts empty: the amounts become 0 and 0.
    ASSERT_TRUE(driver.tap(form->salaryUnit()));
    driver.settle();
    auto units = std::dynamic_pointer_cast<KQChooseSalaryController>(top());
    ASSERT_NE(units, nullptr);
    // Empty amounts reach the chooser already as zeros, so choosing the unit in row 2 yields
    // "0-0元/月" in the record and "0" in both fields.
    EXPECT_EQ(units->salary(), "0-0");
    ASSERT_TRUE(driver.selectRow(units->tableView(), 0, 2));
    driver.settle();
    ASSERT_EQ(top(), form);
    EXPECT_EQ(form->model()->Payroll, "0-0元/月");
    EXPECT_EQ(form->salaryStart()->text(), "0");
    EXPECT_EQ(form->salaryEnd()->text(), "0");
    EXPECT_EQ(form->salaryUnit()->text(), "元/月");
    // Emptied again, the unit stays on screen and "面议" is sent.
    typeInto(form->salaryStart(), "");
    // With both fields cleared, the pay sent depends on the amounts and not on the unit still
    // showing, so "0-0元/月" from the record must not go out.
    typeInto(form->salaryEnd(), "");
    submit(*form);
    ASSERT_TRUE(waitForRequest(kUpdate));
    EXPECT_EQ(backend->lastRequest(kUpdate)->value("Payroll"), "面议");
}

// Two rounds: with no name typed the chosen class becomes the name as well; with "首席执模" typed the
// class changes and the name stays.
TEST_F(KQXAddWorkControllerTest, AChosenClassFillsTheClassAndOnlyAnEmptyName) {
    for (const std::string typed : {"", "首席执模"}) {
        SCOPED_TRACE(typed);
        auto form = openNew();
        ASSERT_NE(form, nullptr);
        if (!typed.empty()) typeInto(form->positionName(), typed);
        selectRow(*form, Form::kPositionTypeRow);
        auto first = std::dynamic_pointer_cast<KQChoosePositionController>(top());
        ASSERT_NE(first, nullptr);
        // The first level's entries arrive some time after the screen opens, so the test waits for
        // them before selecting a row that might not exist yet.
        ASSERT_TRUE(waitFor([&] { return !first->dataArr().empty(); }));
        driver.settle();
        ASSERT_TRUE(driver.selectRow(first->tableView(), 0, 0));
        driver.settle();
        auto second = std::dynamic_pointer_cast<KQChoosePositionController>(top());
        ASSERT_NE(second, nullptr);
        ASSERT_FALSE(second->dataArr().empty());
        // The name is read from the chooser's own data, so the test does not depend on which class
        // happens to come first.
        const std::string leaf = second->dataArr().front().name;
        ASSERT_TRUE(driver.selectRow(second->tableView(), 0, 0));
        driver.settle();
        // Choosing on the second level goes past the first chooser and straight back to the form.
        ASSERT_EQ(top(), form);
        EXPECT_EQ(form->positionType()->text(), leaf);
        EXPECT_EQ(form->positionName()->text(), typed.empty() ? leaf : typed);
    }
}

TEST_F(KQXAddWorkControllerTest, WelfareAndTheChoosersRoundTripThroughTheRecord) {
    auto form = openChange(validRecord());
    ASSERT_NE(form, nullptr);
    // Typed but not submitted, this shows whether the form stores its fields before a chooser
    // opens. The return redraws from the record, which held "3".
    typeInto(form->num(), "7");
    selectRow(*form, Form::kFuliRow);
    auto welfare = std::dynamic_pointer_cast<KQChooseFuliController>(top());
    ASSERT_NE(welfare, nullptr);
    EXPECT_EQ(welfare->str(), "五险一金,包住");
    // The stored two are already selected, so one tap adds a third, and it is joined at the end.
    // If no button had this title nothing would be tapped, and the comparison of the field below
    // would fail.
    for (const auto& button : welfare->btns())
        if (button->currentTitle() == "年终奖") ASSERT_TRUE(driver.tap(button));
    auto save = welfare->navigationItem().rightBarButtonItem();
    ASSERT_NE(save, nullptr);
    save->action(*save);
    driver.settle();
    ASSERT_EQ(top(), form);
    EXPECT_EQ(form->fuli()->text(), "五险一金,包住,年终奖");
    // What was typed before the chooser opened is still there.
    EXPECT_EQ(form->num()->text(), "7");
}

TEST_F(KQXAddWorkControllerTest, AnUnfilledRegionOpensThePickerOnTheDefaultPlace) {
    KQPositionInfoModel record = validRecord();
    // The part before the blank is the region, so the form opens with "未填写" as its region and a
    // real street beside it.
    record.PostCity = "未填写 水贝二路8号";
    auto form = openChange(record);
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->rootAddress()->text(), "未填写");
    selectRow(*form, Form::kRootAddressRow);
    std::shared_ptr<KKAreaPicker> picker;
    // The picker is laid over the window and not pushed, so it is looked for among the window's
    // subviews; top() would still give the form.
    for (const auto& view : window->subviews())
        if (auto candidate = std::dynamic_pointer_cast<KKAreaPicker>(view)) picker = candidate;
    ASSERT_NE(picker, nullptr);
    auto& wheel = *picker->picker;
    std::vector<std::string> standing;
    for (int component = 0; component < wheel.numberOfComponents(); ++component)
        standing.push_back(wheel.titleForRow(wheel.selectedRowInComponent(component), component));
    EXPECT_EQ(standing.size(), 3u);
    const std::string shown = form->rootAddress()->text();
    // Opening the picker is enough to replace "未填写" with the place its wheels stand on, without
    // any confirmation. The size is tested again because the EXPECT above does not stop the test,
    // and indexing a shorter list would be out of range.
    EXPECT_EQ(shown, standing.size() == 3 ? standing[0] + "-" + standing[1] + "-" + standing[2] : "");
    EXPECT_NE(shown.find("罗湖区"), std::string::npos);
    // The picker is a view over the form: the form's fields stay as they are.
    EXPECT_EQ(form->address()->text(), "水贝二路8号");
}

TEST_F(KQXAddWorkControllerTest, TheMapsAnswerChangesThePlaceUnlessItIsZeroZero) {
    auto form = openChange(validRecord());
    ASSERT_NE(form, nullptr);
    // A copy by value: the form keeps changing the object behind model(), and a pointer to it
    // would compare the record with itself.
    const auto before = *form->model();
    selectRow(*form, Form::kLocationRow);
    auto map = std::dynamic_pointer_cast<KQChooseLocationViewController>(top());
    ASSERT_NE(map, nullptr);
    EXPECT_NEAR(map->userCoordinate().latitude, 22.571, 0.01);
    EXPECT_EQ(map->rootAddress(), "广东-深圳-罗湖区");
    EXPECT_EQ(map->userAddress(), "水贝二路8号");
    // A centre of 0,0 means that no place was found, so the whole answer is dropped, including the
    // street "别处" typed beside it.
    map->mapView()->setCenterCoordinate({0, 0}, false);
    map->address()->setText("别处");
    map->ok();
    driver.settle();
    ASSERT_EQ(top(), form);
    EXPECT_EQ(form->model()->Latitude, before.Latitude);
    EXPECT_EQ(form->model()->Longitude, before.Longitude);
    EXPECT_EQ(form->model()->PostCity, before.PostCity);
    EXPECT_EQ(form->location()->text(), "22.571000,114.131000");

    selectRow(*form, Form::kLocationRow);
    map = std::dynamic_pointer_cast<KQChooseLocationViewController>(top());
    ASSERT_NE(map, nullptr);
    // A real centre is taken over with its street, while the region stays as it was. The location
    // is checked against the record's two coordinates joined by a comma, and must differ from the
    // old text.
    map->mapView()->setCenterCoordinate({22.55, 114.10}, false);
    map->address()->setText("田贝四路");
    map->ok();
    driver.settle();
    ASSERT_EQ(top(), form);
    EXPECT_EQ(form->address()->text(), "田贝四路");
    EXPECT_EQ(form->rootAddress()->text(), "广东-深圳-罗湖区");
    EXPECT_NE(form->location()->text(), "22.571000,114.131000");
    EXPECT_EQ(form->location()->text(), form->model()->Latitude + "," + form->model()->Longitude);
}

TEST_F(KQXAddWorkControllerTest, ARefusedOrFailedSaveKeepsEveryFieldAndTheNextSubmitSendsTheSame) {
    auto form = openChange(validRecord());
    ASSERT_NE(form, nullptr);
    typeInto(form->positionName(), "高级镶嵌师");
    form->duty()->setText("镶嵌\n执模");
    // Taken after the edits and before the first submit, so it also shows that sending does not
    // alter the screen, for instance by leaving "$@$" in the duties.
    const auto shown = texts(*form);
    refuse(kV12, kUpdate, "职位名称重复");
    submit(*form);
    ASSERT_TRUE(waitForRequest(kUpdate, 1));
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_TRUE(hudShows("职位名称重复"));
    EXPECT_EQ(texts(*form), shown);
    EXPECT_EQ(top(), form);

    // The second try fails without any answer, which leads to the network notice in place of the
    // backend's message. The fields must come through this just as they did the refusal.
    failToAnswer(kV12, kUpdate);
    submit(*form);
    ASSERT_TRUE(waitForRequest(kUpdate, 2));
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_TRUE(hudShows("获取数据失败，请检查您的网络设置"));
    EXPECT_EQ(texts(*form), shown);

    accept(kUpdate);
    submit(*form);
    ASSERT_TRUE(waitForRequest(kUpdate, 3));
    const auto all = backend->requests();
    std::vector<std::map<std::string, std::string>> sent;
    // The three saves are compared whole, so a value that was encoded twice or lost between tries
    // would show. The last check makes sure it was the typed name that travelled, not the stored
    // "钻石镶嵌师".
    for (const auto& request : all)
        if (request.action == kUpdate) sent.push_back(savedValues(request));
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], sent[1]);
    EXPECT_EQ(sent[1], sent[2]);
    EXPECT_EQ(sent[0].at("PostName"), "高级镶嵌师");
}

TEST_F(KQXAddWorkControllerTest, TheSuccessAlertAsksTheListToReloadAndReturnsToIt) {
    auto form = openChange(validRecord());
    ASSERT_NE(form, nullptr);
    submit(*form);
    ASSERT_TRUE(waitForAlert(Form::kPostedText));
    EXPECT_EQ(driver.alertButtonTitles(), (std::vector<std::string>{"好的"}));
    // The list is told when the button is pressed, not when the save succeeds, so at this point
    // the flag must still be false.
    EXPECT_FALSE(list->needsRefresh);
    ASSERT_TRUE(driver.pressAlertButton("好的"));
    driver.settle();
    EXPECT_TRUE(list->needsRefresh);
    EXPECT_EQ(top(), list);

    // Below a screen that does not reload, the form only returns.
    auto plain = std::make_shared<ui::ViewController>();
    // A plain view controller does not implement KQRefreshesPositions, so the form has nothing to
    // notify and must still return.
    show(plain);
    auto again = makeForm();
    again->setModel(std::make_shared<KQPositionInfoModel>(validRecord()));
    push(again);
    submit(*again);
    ASSERT_TRUE(waitForAlert(Form::kPostedText));
    ASSERT_TRUE(driver.pressAlertButton("好的"));
    driver.settle();
    EXPECT_EQ(top(), plain);
}

// The busy HUD lets touches through, so a second tap on "发布职位" or "保存" while "正在发布"
// showed used to post the position twice: a save on its way now takes no other.
TEST_F(KQXAddWorkControllerTest, ASecondSubmitWhileTheSaveRunsSendsNothing) {
    auto form = openChange(validRecord());
    ASSERT_NE(form, nullptr);
    // Holding the answer keeps the first save under way for as long as the test needs; otherwise
    // it might finish before the second tap.
    backend->holdAnswers([](const sandbox::BackendRequest& request) { return request.action == kUpdate; });
    submit(*form);
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
    EXPECT_TRUE(driver.hasText(Form::kBusyText));
    submit(*form);
    auto item = form->navigationItem().rightBarButtonItem();
    // The bar button leads to the same save as the foot button, so both ways in are tried during
    // the one request.
    item->action(*item);
    driver.settle();
    backend->releaseHeld();
    ASSERT_TRUE(allAnswersLanded());
    // Counted after the release and once the answers have landed, so a save that had merely been
    // put off would also be noticed.
    EXPECT_EQ(requestCount(kUpdate), 1u);
    EXPECT_TRUE(waitForAlert(Form::kPostedText));
}

// While a text is typed the keyboard covers the form's bottom: the form makes room for it, keeps
// the edited row above it, lets the wheel take it to its foot, and gives the room back after.
TEST_F(KQXAddWorkControllerTest, TheEditedRowStaysAboveTheKeyboardAndTheFormReachesItsFootWhileItShows) {
    auto form = openNew();
    ASSERT_NE(form, nullptr);
    auto table = form->tableView();
    // The resting inset, kept to check at the end that the room made for the keyboard is given
    // back exactly.
    const double bottomInset = table->contentInset().bottom;
    // Rows, table, button and keyboard are compared in window coordinates, since their own frames
    // belong to different parents and scroll with the table.
    const auto inWindow = [](const std::shared_ptr<ui::View>& view) {
        return view->convertRectToView(view->bounds(), nullptr);
    };
    // Climbs from the input to the nearest table cell, because it is the whole row, not just the
    // text inside it, that must clear the keyboard.
    const auto rowOf = [&](const std::shared_ptr<ui::View>& input) {
        for (ui::View* v = input.get(); v; v = v->superviewPtr())
            if (auto* cell = dynamic_cast<ui::TableViewCell*>(v)) return inWindow(cell->shared_from_this());
        return ui::Rect{};
    };

    // The duties, reached with the wheel and tapped.
    ASSERT_TRUE(driver.scrollIntoReach(form->duty()));
    ASSERT_TRUE(driver.tap(form->duty()));
    ASSERT_TRUE(form->duty()->isFirstResponder());
    const double keyboardTop = window->shownKeyboardFrame().minY();
    EXPECT_LE(rowOf(form->duty()).maxY(), keyboardTop);

    // Tab goes on to the requirements, under the keyboard, and brings their row above it.
    ASSERT_TRUE(driver.pressKey(ui::Key::Tab));
    ASSERT_TRUE(form->requestion()->isFirstResponder());
    EXPECT_LE(rowOf(form->requestion()).maxY(), keyboardTop);
    // The upper edge matters too: scrolling the row too far would push its start out at the top of
    // the table.
    EXPECT_GE(rowOf(form->requestion()).minY(), inWindow(table).minY() + table->contentInset().top);
    ASSERT_TRUE(driver.typeText("三年以上经验"));
    EXPECT_EQ(form->requestion()->text(), "三年以上经验");

    // The wheel over the form takes it to its foot: 发布职位 stands above the keyboard.
    const ui::Point overForm{187, keyboardTop - 100};
    // Turns the wheel until the offset reaches its maximum. The limit of 100 notches ends the loop
    // if the foot cannot be reached, and the button's position below then fails the test.
    for (int notch = 0; notch < 100 && table->contentOffset().y < table->maxContentOffset().y; ++notch)
        ASSERT_TRUE(driver.turnWheel(overForm, -1));
    EXPECT_LE(inWindow(form->submitBtn()).maxY(), keyboardTop);
    EXPECT_TRUE(form->requestion()->isFirstResponder());

    // The keyboard gone, so is its room: the form rests within its content again.
    form->view()->endEditing(true);
    driver.settle();
    EXPECT_FALSE(window->isKeyboardVisible());
    EXPECT_EQ(table->contentInset().bottom, bottomInset);
    // Scrolled to its foot with the keyboard up, the table stood further down than the smaller
    // inset permits, so its offset has to be brought back when the room goes.
    EXPECT_LE(table->contentOffset().y, table->maxContentOffset().y);
}

}  // namespace
