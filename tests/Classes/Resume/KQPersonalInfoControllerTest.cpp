/*
 * Exercises the personal information form against a scripted backend: how a loaded record fills
 * the fields, how typing, pickers and choosers change them, and what a save checks, sends and
 * stores. A test scripts the answers, opens the form over a plain screen or as the root of the
 * registration, works the controls and compares requests, fields and the saved account. Two states
 * run side by side, the text in the fields and the record behind it, and several tests exist to
 * hold them together. Answers must be scripted before the ordinary form opens, since it loads at
 * once.
 */
#include "Classes/Resume/KQPersonalInfoController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Classes/Kit/forms/KKAreaPicker.h"
#include "Classes/Kit/forms/KKDateTimePicker.h"
#include "Classes/Kit/forms/KQCommonPickerView.h"
#include "Classes/Kit/forms/PlaceholderTextView.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/NSString+Des.h"
#include "Classes/Resume/KQMyIntensionController.h"
#include "platform/base/Date.h"
#include "platform/base/RecordMapper.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toolbar.h"
#include "tests/Classes/Resume/PersonalInfoTesting.h"
#include "tests/support/AccountScreensFixture.h"

namespace {

using Strings = std::vector<std::string>;

// Helpers name a control by its outlet, because the table holds only the cells in view and a
// search of the screen would miss the rest.
class KQPersonalInfoControllerTest : public kqx::testing::AccountScreensTest {
  protected:
    // Saves an account with known values. Its phone is what the form shows when a record has none,
    // and its LoginName is a number that a successful save replaces with the person's name. The
    // password is stored enciphered, and the requests send it in that stored form.
    void SetUp() override {
        AccountScreensTest::SetUp();
        KQPersonalInfoController::registerScenes();
        KQAccount account;
        account.UserId = kSeekerId;
        account.UserType = "0";
        account.passwd = Des::encryp(kPassword);
        account.Phone = kSeekerPhone;
        account.LoginName = "238514";
        KQAccountTool::saveAccount(account);
    }

    // Two scenes share this class, the ordinary form and the registration's; identifier picks one.
    // Null when the storyboard or a scene of this class is not found.
    static std::shared_ptr<KQPersonalInfoController> scene(const char* identifier) {
        auto storyboard = ui::Storyboard::storyboardWithName(KQPersonalInfoController::kStoryboard);
        return std::dynamic_pointer_cast<KQPersonalInfoController>(
            storyboard ? storyboard->instantiateViewControllerWithIdentifier(identifier) : nullptr);
    }

    // The backend answers GetUserInfo with the record as its last userInfo element.
    void serveUserInfo(nlohmann::json record) {
        // The first element is a decoy: a form that read it instead of the last would show 旧的记录.
        // The record is captured by value, as the handler is called after this function has
        // returned.
        backend->handle("MemberContacts", "GetUserInfo", [record](const sandbox::BackendRequest&) {
            return sandbox::envelope("1", "", nlohmann::json::array({{{"RealName", "旧的记录"}}, record}));
        });
    }

    // The ordinary form pushed over a screen, once its load has been answered.
    std::shared_ptr<KQPersonalInfoController> open() {
        show(std::make_shared<ui::ViewController>());
        // Taken before the push, so that a test which opens the form several times waits for the
        // new load.
        const size_t loads = requestCount("GetUserInfo");
        auto form = push(scene(KQPersonalInfoController::kScene));
        EXPECT_TRUE(waitForRequest("GetUserInfo", loads + 1));
        // The busy view goes when the answer has been taken.
        EXPECT_TRUE(waitFor([&] { return driver.findByClassName("LoadingView") == nullptr; }));
        driver.settle();
        return form;
    }

    // The registration scene as the registration leaves it: the root of a new stack.
    std::shared_ptr<KQPersonalInfoController> openForRegistration() {
        auto form = scene(KQPersonalInfoController::kRegistrationScene);
        // The flag is set before the form is shown, so it stands when the view loads. The form
        // becomes the root, so there is no screen below to go back to.
        form->setIsFromRegister(true);
        return show(form);
    }

    // A missing field gives "(none)", which then shows up in a comparison instead of ending the
    // run in a null access.
    static std::string text(const std::shared_ptr<ui::TextField>& field) {
        return field ? field->text() : "(none)";
    }

    // What the form's fields show, in the order of the save's headers.
    static Strings fields(KQPersonalInfoController& form) {
        // Fifteen texts, matching kSaveHeaders from RealName to EducationalBackground. The secrecy
        // mark is a button without text here and is checked separately.
        return {text(form.name()),      text(form.sex()),
                text(form.birthDay()),  text(form.phone()),
                text(form.workState()), text(form.workTime()),
                text(form.living()),    text(form.IDType()),
                text(form.ID()),        text(form.Email()),
                text(form.salary()),    text(form.rootLiving()),
                text(form.marry()),     form.selfIntroduce()->text(),
                text(form.education())};
    }

    std::shared_ptr<ui::ViewController> top() { return driver.navigationController()->topViewController(); }

    // The form's control of that outlet name, on screen or not (a table holds only the cells
    // in view); else the view on screen with that accessibility label.
    std::shared_ptr<ui::View> control(const std::string& outlet) {
        // Looked up anew on each call, since the screen on top changes as choosers come and go.
        auto form = std::dynamic_pointer_cast<KQPersonalInfoController>(top());
        if (!form) return find(outlet);
        const std::map<std::string, std::shared_ptr<ui::View>> controls = {
            {"name", form->name()},
            {"sex", form->sex()},
            {"birthDay", form->birthDay()},
            {"phone", form->phone()},
            {"rootLiving", form->rootLiving()},
            {"workState", form->workState()},
            {"living", form->living()},
            {"workTime", form->workTime()},
            {"education", form->education()},
            {"IDType", form->IDType()},
            {"ID", form->ID()},
            {"Email", form->Email()},
            {"salary", form->salary()},
            {"marry", form->marry()},
            {"selfIntroduce", form->selfIntroduce()},
            {"isSecrecy", form->isSecrecy()}};
        // Names outside the map, such as "next", fall through to the search on screen.
        auto it = controls.find(outlet);
        return it != controls.end() ? it->second : find(outlet);
    }
    // Scrolls the control named by its outlet into view: its row, or the table's foot.
    std::shared_ptr<ui::View> reveal(const std::string& outlet) {
        auto form = std::dynamic_pointer_cast<KQPersonalInfoController>(top());
        auto view = control(outlet);
        // Null when another screen is on top or the name is unknown; selectRow turns that into
        // false.
        if (!form || !view) return nullptr;
        auto table = form->tableView();
        std::shared_ptr<ui::TableViewCell> cell;
        for (auto up = view->superview(); up && !cell; up = up->superview())
            cell = std::dynamic_pointer_cast<ui::TableViewCell>(up);
        // A control in a static cell is scrolled to by its row. One without a cell, or whose cell
        // has no path, is scrolled to by its own rectangle in the table's coordinates.
        if (auto path = cell ? form->indexPathForStaticCell(cell.get()) : std::nullopt)
            table->scrollToRowAtIndexPath(*path, ui::TableViewScrollPosition::Middle, false);
        else
            table->scrollRectToVisible(view->convertRectToView(view->bounds(), table.get()), false);
        driver.settle();
        return view;
    }
    // Taps the control named by its outlet once it is in view (a tap on a field that a picker
    // or chooser fills selects its row).
    bool selectRow(const std::string& outlet) {
        // The scroll comes first because a tap lands on the screen, and a row out of view cannot
        // be hit.
        auto control = reveal(outlet);
        return control && driver.tap(control);
    }

    std::shared_ptr<KQCommonPickerView> listPicker() {
        for (const auto& view : window->subviews())
            if (auto picker = std::dynamic_pointer_cast<KQCommonPickerView>(view)) return picker;
        return nullptr;
    }
    // Turns the open list picker to value and confirms.
    void pickFromList(const std::string& value) {
        // Turns the wheel and calls commit directly instead of tapping the confirm button. A value
        // that is not on the wheel leaves it where it stands, and commit then takes that row.
        auto picker = listPicker();
        ASSERT_NE(picker, nullptr);
        auto wheel = picker->pickerView.lock();
        for (int row = 0; row < wheel->numberOfRowsInComponent(0); ++row)
            if (wheel->titleForRow(row, 0) == value) wheel->selectRowByUser(row, 0);
        picker->commit();
        driver.settle();
    }

    // Serves the area and the date picker alike. One that is hiding is skipped, so the picker
    // returned is one that is open.
    template <class Picker>
    std::shared_ptr<Picker> toolbarPicker() {
        for (const auto& view : window->subviews())
            if (auto picker = std::dynamic_pointer_cast<Picker>(view); picker && !picker->isHiding())
                return picker;
        return nullptr;
    }
    static Strings wheelValues(ui::PickerView& wheel) {
        Strings values;
        for (int c = 0; c < wheel.numberOfComponents(); ++c)
            values.push_back(wheel.titleForRow(wheel.selectedRowInComponent(c), c));
        return values;
    }
    // Stops at the first row with the title. Turning an upper wheel changes the rows of those
    // below it, so the upper one has to come first.
    static void turn(ui::PickerView& wheel, int component, const std::string& title) {
        for (int row = 0; row < wheel.numberOfRowsInComponent(component); ++row) {
            if (wheel.titleForRow(row, component) == title) {
                wheel.selectRowByUser(row, component);
                return;
            }
        }
        ADD_FAILURE() << title << " is not on wheel " << component;
    }
    // Taps a toolbar item of a picker (0 "取消", 4 "确定").
    void tapToolbar(KKPickerAbstract& picker, size_t index) {
        ASSERT_TRUE(driver.tap(picker.toolbar()->viewForItem(index)));
        driver.settle();
    }

    // Chooses the option on the chooser on top and waits until the form is back on top.
    void choose(const std::string& option) {
        ASSERT_TRUE(driver.tapText(option));
        // The settle lets the pop finish; without it the next check could still find the chooser
        // on top.
        driver.settle(1);
    }

    // The names of the save's headers, in the order they travelled.
    static Strings headerNames(const sandbox::BackendRequest& request, const Strings& known) {
        // The order is that of the request and not of known, so comparing the result with known
        // itself checks presence and order together. Headers outside known are dropped.
        Strings names;
        for (const auto& [name, value] : request.rawHeaders)
            if (std::find(known.begin(), known.end(), name) != known.end()) names.push_back(name);
        return names;
    }

    // Fills every required field with a valid value (the others stay as they are).
    static void fillRequired(KQPersonalInfoController& form) {
        // Writes the fields and not the record, which is enough because the checks and the save go
        // by the fields. Phone, identity number and e-mail are left alone, as they may stay empty.
        form.name()->setText("林晓");
        form.sex()->setText("女");
        form.birthDay()->setText("1990-05-20");
        form.workState()->setText("目前正在找工作");
        form.workTime()->setText("1年");
        form.living()->setText("广东省-深圳市-罗湖区");
        form.rootLiving()->setText("广东省-广州市");
        form.education()->setText("本科");
    }
};

// The full list in sending order. The first two identify the user; the form's own values start at
// index 2.
const Strings kSaveHeaders = {"userId",
                              "userPwd",
                              "RealName",
                              "Gender",
                              "Birthday",
                              "Phone",
                              "JobStatus",
                              "WorkYears",
                              "Living",
                              "CardType",
                              "CardId",
                              "Email",
                              "Salary",
                              "NativeLand",
                              "MaritalStatus",
                              "SelfIntroduction",
                              "EducationalBackground",
                              "IsSecrecy"};

// Covers the way in: which headers the load sends, and that each field takes its value from the
// last element of the answer.
TEST_F(KQPersonalInfoControllerTest, TheLoadAsksWithTheRoleAndFillsEveryFieldFromTheLastRecord) {
    serveUserInfo(personalInfoRecord());
    auto form = open();
    EXPECT_EQ(form->title(), "基本信息");

    auto request = backend->lastRequest("GetUserInfo");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->controller, "MemberContacts");
    EXPECT_EQ(headerNames(*request, {"userId", "userPwd", "userType"}),
              (Strings{"userId", "userPwd", "userType"}));
    EXPECT_EQ(request->userId, kSeekerId);
    // Read as a raw header and compared with the enciphered password: it travels in the form in
    // which the account stores it.
    EXPECT_EQ(rawHeader(*request, "userPwd"), Des::encryp(kPassword));
    EXPECT_EQ(request->value("userType"), "0");

    EXPECT_EQ(fields(*form),
              (Strings{"林晓", "男", "1990-05-20", "13912345678", "目前正在找工作", "5-7年",
                       "广东省-深圳市-罗湖区", "身份证", "440301199005201234", "linxiao@example.com",
                       "8000-9999元", "广东省-广州市-天河区", "已婚", "十年珠宝设计经验", "本科"}));
    EXPECT_TRUE(form->isSecrecy()->isSelected());
    // Every filled row shows its mark.
    for (const char* outlet : {"name", "sex", "phone", "Email", "marry", "selfIntroduce"}) {
        SCOPED_TRACE(outlet);
        auto row = control(outlet)->superview();
        auto icon = std::dynamic_pointer_cast<ui::ImageView>(row->subviews().front());
        ASSERT_NE(icon, nullptr);
        EXPECT_TRUE(icon->isHighlighted());
    }
}

// Against the demo backend's own resume of the seeker: what a save sends is what the next
// opening shows.
TEST_F(KQPersonalInfoControllerTest, TheDemoSeekersChangesLastAndComeBackAtTheNextOpening) {
    // Nothing is scripted, so the load and the save go to the demo backend, which keeps what was
    // saved.
    auto form = open();
    EXPECT_EQ(fields(*form), (Strings{"林晓雨", "女", "1994-05-16", "13800138000", "目前正在找工作", "8-9年",
                                      "广东省-深圳市-罗湖区", "身份证", "430104199405160028",
                                      "linxiaoyu@example.com", "8000-9999元", "湖南省-长沙市-岳麓区", "未婚",
                                      "擅长手绘与3D建模，熟悉黄金、K金与翡翠镶嵌工艺。", "本科"}));
    type("name", "林晓雨婷");
    // The marriage row opens a chooser, the salary row a list picker, and the name is typed, so
    // three ways of entering a value go through one save.
    ASSERT_TRUE(selectRow("marry"));
    driver.settle(1);
    choose("已婚");
    ASSERT_TRUE(selectRow("salary"));
    pickFromList("10000-14999元");
    form->save();
    // One controller left on the stack means that the form has popped to the plain screen.
    ASSERT_TRUE(waitFor([&] { return driver.navigationController()->viewControllers().size() == 1; }));
    // A successful save also puts the name into the stored account.
    EXPECT_EQ(KQAccountTool::account()->LoginName, "林晓雨婷");

    form = open();
    EXPECT_EQ(text(form->name()), "林晓雨婷");
    EXPECT_EQ(text(form->marry()), "已婚");
    EXPECT_EQ(text(form->salary()), "10000-14999元");
    EXPECT_EQ(text(form->sex()), "女");
}

// Rules for sparse records. Gender "1" shows 男, while "0", an empty string and a missing key show
// 女. A missing phone falls back on the account's. The secrecy mark takes a number as well as a
// boolean: 1 sets it, while false or a missing key leaves it off.
TEST_F(KQPersonalInfoControllerTest, FillRulesForGenderPhoneAndSelfIntroduction) {
    struct Case {
        const char* name;
        nlohmann::json record;
        const char* sex;
        const char* phone;
        const char* selfIntroduction;
        bool secret;
    } cases[] = {
        {"male",
         {{"Gender", "1"}, {"Phone", "13912345678"}, {"SelfIntroduction", "擅长镶嵌"}},
         "男",
         "13912345678",
         "擅长镶嵌",
         false},
        {"female", {{"Gender", "0"}, {"IsSecrecy", false}}, "女", kSeekerPhone, "", false},
        {"empty gender", {{"Gender", ""}, {"IsSecrecy", 1}}, "女", kSeekerPhone, "", true},
        {"no gender", nlohmann::json::object(), "女", kSeekerPhone, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        serveUserInfo(c.record);
        auto form = open();
        EXPECT_EQ(text(form->sex()), c.sex);
        EXPECT_EQ(text(form->phone()), c.phone);
        EXPECT_EQ(form->selfIntroduce()->text(), c.selfIntroduction);
        EXPECT_EQ(form->isSecrecy()->isSelected(), c.secret);
        EXPECT_EQ(text(form->name()), "");
    }
}

// Tells three bad answers apart. A refusal and an unreadable answer leave the form open without a
// name, while no answer at all covers it with the no-network view.
TEST_F(KQPersonalInfoControllerTest, ARefusedLoadShowsNothingAndAFailedOneLaysTheNoNetworkViewOver) {
    refuse("MemberContacts", "GetUserInfo", "用户不存在");
    auto form = open();
    EXPECT_EQ(text(form->name()), "");
    // What a form shows without a record: 女 as the gender and the account's phone.
    EXPECT_EQ(text(form->sex()), "女");
    EXPECT_EQ(text(form->phone()), kSeekerPhone);
    EXPECT_FALSE(driver.hasText("用户不存在"));
    EXPECT_EQ(driver.findByClassName("NoNetWorkView"), nullptr);

    // An answer that does not decode is taken as a refusal.
    backend->handleRaw("MemberContacts", "GetUserInfo", [](const sandbox::BackendRequest&) {
        // Status 200 with a body that cannot be decoded: the transport worked, so this is not
        // taken for a network failure.
        return sandbox::RawAnswer{200, "not an answer"};
    });
    form = open();
    EXPECT_EQ(text(form->name()), "");
    EXPECT_EQ(driver.findByClassName("NoNetWorkView"), nullptr);

    failToAnswer("MemberContacts", "GetUserInfo");
    form = open();
    EXPECT_TRUE(waitFor([&] { return driver.findByClassName("NoNetWorkView", true) != nullptr; }));
}

// The order under test is required fields, phone, identity number, e-mail. Cases with several
// faults at once show which check speaks first.
TEST_F(KQPersonalInfoControllerTest, TheChecksRunInOrderOnTheFieldsAndTheFirstFailureStopsTheSave) {
    serveUserInfo(nlohmann::json::object());
    auto form = open();
    struct Case {
        const char* name;
        // Spoils or varies a form that is otherwise valid; it runs after the fields have been
        // reset.
        std::function<void(KQPersonalInfoController&)> change;
        const char* error;  // nullptr: saved
    } cases[] = {
        {"no name", [](auto& f) { f.name()->setText(""); }, "必填项未填写完整"},
        {"no residence", [](auto& f) { f.living()->setText(""); }, "必填项未填写完整"},
        {"no education", [](auto& f) { f.education()->setText(""); }, "必填项未填写完整"},
        {"status never filled", [](auto& f) { f.workState()->setText("未填写"); }, "必填项未填写完整"},
        {"empty before unfilled",
         [](auto& f) {
             // Three faults: a status never filled, an empty name and a phone of three digits. The
             // required fields come first, so the phone is not mentioned.
             f.workState()->setText("未填写");
             f.name()->setText("");
             f.phone()->setText("123");
         },
         "必填项未填写完整"},
        {"phone before identity",
         [](auto& f) {
             // Five digits for the phone and sixteen for the identity number are both wrong; the
             // phone is the one reported.
             f.phone()->setText("12345");
             f.ID()->setText("1234567890123456");
         },
         "请输入正确的手机号码"},
        {"identity of 16", [](auto& f) { f.ID()->setText("1234567890123456"); }, "请输入正确的身份证号"},
        {"identity of 17", [](auto& f) { f.ID()->setText("12345678901234567"); }, "请输入正确的身份证号"},
        {"identity before e-mail",
         [](auto& f) {
             f.ID()->setText("12345");
             f.Email()->setText("not mail");
         },
         "请输入正确的身份证号"},
        {"bad e-mail", [](auto& f) { f.Email()->setText("linxiao@"); }, "请输入正确的邮箱"},
        {"identity of 15 on a passport",
         [](auto& f) {
             // Fifteen digits pass on a passport too. In these cases lengths of 15 and 18 are
             // accepted, while 5, 16 and 17 are refused.
             f.IDType()->setText("护照");
             f.ID()->setText("123456789012345");
         },
         nullptr},
        {"identity of 18", [](auto& f) { f.ID()->setText("12345678901234567X"); }, nullptr},
        {"identity and e-mail never filled",
         [](auto& f) {
             // 未填写 counts as missing for the job status, but here it is treated like an empty
             // text, since these two fields are optional.
             f.ID()->setText("未填写");
             f.Email()->setText("未填写");
         },
         nullptr},
        {"empty phone, identity and e-mail",
         [](auto& f) {
             // Empty optional fields skip their checks, so the save goes out.
             f.phone()->setText("");
             f.ID()->setText("");
             f.Email()->setText("");
         },
         nullptr},
    };
    // Even a save that passes its checks is refused by the backend, which keeps the form open for
    // the next case.
    refuse("MemberContacts", "UpdatePersonalInfo", "保存被拒绝");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts valid required values back; the lines after it restore the phone and empty the
        // identity number and the e-mail, so what the previous case spoiled does not fail this
        // one.
        fillRequired(*form);
        form->phone()->setText(kSeekerPhone);
        form->ID()->setText("");
        form->Email()->setText("");
        c.change(*form);
        const size_t saves = requestCount("UpdatePersonalInfo");
        form->save();
        if (c.error) {
            // The checks run before anything is sent, so the message is there at once. The settle
            // then gives a request sent by mistake time to show in the count.
            EXPECT_TRUE(hudShows(c.error));
            driver.settle(2);
            EXPECT_EQ(requestCount("UpdatePersonalInfo"), saves);
        } else {
            EXPECT_TRUE(waitForRequest("UpdatePersonalInfo", saves + 1));
            // Waiting for the refusal makes sure that this save is over; while it runs, the next
            // press would send nothing.
            EXPECT_TRUE(waitForHud("保存被拒绝"));
            driver.settle(2);
        }
    }
}

// Covers the way out: the headers and their order, the codes for gender and secrecy, the guard
// against a double press, and what the account holds afterwards.
TEST_F(KQPersonalInfoControllerTest, TheSaveSendsTheFieldsInOrderStoresNameAndPhoneAndPops) {
    serveUserInfo(personalInfoRecord());
    backend->handle("MemberContacts", "UpdatePersonalInfo",
                    [](const sandbox::BackendRequest&) { return sandbox::envelope("1", "保存成功"); });
    auto form = open();
    type("name", "林晓明");
    // The loaded mark is set. It is taken off on the button alone, so the one tap that follows
    // sets it again and the record has to follow the button; a record that flipped by itself would
    // end up false.
    form->isSecrecy()->setSelected(false);
    ASSERT_TRUE(selectRow("isSecrecy"));  // back to secret
    EXPECT_TRUE(form->info().IsSecrecy);
    // The answer waits at the server until the second press is made.
    backend->holdAnswers([](const sandbox::BackendRequest& r) { return r.action == "UpdatePersonalInfo"; });
    ASSERT_TRUE(driver.tapText("保存"));
    form->save();  // a second press while the first save runs sends nothing
    ASSERT_TRUE(waitForRequest("UpdatePersonalInfo"));
    // Released only now, so the second press has met a save that was still running.
    backend->releaseHeld();

    auto request = backend->lastRequest("UpdatePersonalInfo");
    ASSERT_TRUE(request);
    EXPECT_EQ(headerNames(*request, kSaveHeaders), kSaveHeaders);
    EXPECT_EQ(rawHeader(*request, "userPwd"), Des::encryp(kPassword));
    Strings values;
    // Starts at 2 to pass over userId and userPwd. A missing header gives "(absent)", which tells
    // it apart from one sent empty.
    for (size_t i = 2; i < kSaveHeaders.size(); ++i)
        values.push_back(request->valueOr(kSaveHeaders[i], "(absent)"));
    EXPECT_EQ(values,
              (Strings{"林晓明", "1", "1990-05-20", "13912345678", "目前正在找工作", "5-7年",
                       "广东省-深圳市-罗湖区", "身份证", "440301199005201234", "linxiao@example.com",
                       "8000-9999元", "广东省-广州市-天河区", "已婚", "十年珠宝设计经验", "本科", "1"}));
    // Every value but the stored password travels enciphered.
    EXPECT_EQ(rawHeader(*request, "RealName"), Des::encryp("林晓明"));

    ASSERT_TRUE(waitFor([&] { return driver.navigationController()->viewControllers().size() == 1; }));
    EXPECT_EQ(requestCount("UpdatePersonalInfo"), 1u);
    auto account = KQAccountTool::account();
    ASSERT_NE(account, nullptr);
    // Name and phone are taken over into the account; the password must come through this
    // rewriting unchanged.
    EXPECT_EQ(account->LoginName, "林晓明");
    EXPECT_EQ(account->Phone, "13912345678");
    EXPECT_EQ(account->passwd, Des::encryp(kPassword));
}

// The two failures differ in the message, the backend's own or the general network text, and
// otherwise end alike, with form, fields and account as they were.
TEST_F(KQPersonalInfoControllerTest, ARefusedOrFailedSaveKeepsTheFormTheFieldsAndTheAccount) {
    struct Case {
        const char* name;
        bool transport;
        const char* shown;
    } cases[] = {{"refused", false, "资料审核中，暂不能修改"},
                 {"no answer", true, "获取数据失败，请检查您的网络设置"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        serveUserInfo(personalInfoRecord());
        auto form = open();
        if (c.transport)
            failToAnswer("MemberContacts", "UpdatePersonalInfo");
        else
            refuse("MemberContacts", "UpdatePersonalInfo", c.shown);
        type("name", "林晓明");
        // Taken after the typing, so the unsaved name is part of what has to survive.
        const Strings before = fields(*form);
        form->save();
        ASSERT_TRUE(waitForHud(c.shown));
        driver.settle(2);
        EXPECT_EQ(top(), form);
        EXPECT_EQ(fields(*form), before);
        // 238514 is the name from SetUp; the refused or unanswered save must not have put the
        // typed name in its place.
        EXPECT_EQ(KQAccountTool::account()->LoginName, "238514");
        // A second save goes out again: the form is not stuck in its first one.
        const size_t saves = requestCount("UpdatePersonalInfo");
        form->save();
        EXPECT_TRUE(waitForRequest("UpdatePersonalInfo", saves + 1));
        ASSERT_TRUE(waitForHud(c.shown));
        driver.settle(2);
    }
}

// Compares whole records, so a chooser that touched a neighbouring field would fail even though
// its own field is right.
TEST_F(KQPersonalInfoControllerTest, EachChooserWritesItsOneFieldAndPopsBackToTheForm) {
    struct Case {
        const char* outlet;
        const char* title;
        const char* option;
        std::string KQPersonalInfo::*field;
    } cases[] = {
        {"workState", "选择求职状态", "观望有好的机会再考虑", &KQPersonalInfo::JobStatus},
        {"workTime", "选择工作年限", "10年以上", &KQPersonalInfo::WorkYears},
        {"education", "选择学历", "MBA", &KQPersonalInfo::EducationalBackground},
        {"IDType", "选择证件类型", "香港身份证", &KQPersonalInfo::CardType},
        {"marry", "选择婚姻状况", "保密", &KQPersonalInfo::MaritalStatus},
    };
    serveUserInfo(personalInfoRecord());
    auto form = open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outlet);
        // Taken anew in each pass, because the choices of the earlier passes stay in the record.
        const KQPersonalInfo before = form->info();
        ASSERT_TRUE(selectRow(c.outlet));
        driver.settle(1);
        ASSERT_EQ(top()->title(), c.title);
        choose(c.option);
        ASSERT_EQ(top(), form);
        EXPECT_EQ(text(std::dynamic_pointer_cast<ui::TextField>(control(c.outlet))), c.option);
        KQPersonalInfo expected = before;
        // The expected record is the earlier one with this single member replaced; for marry that
        // is MaritalStatus set to 保密.
        expected.*c.field = c.option;
        EXPECT_EQ(base::recordToJson(form->info()), base::recordToJson(expected));
    }
    // Backing out of a chooser changes nothing.
    const KQPersonalInfo before = form->info();
    ASSERT_TRUE(selectRow("marry"));
    driver.settle(1);
    ASSERT_TRUE(driver.tapBack());
    driver.settle(1);
    EXPECT_EQ(top(), form);
    EXPECT_EQ(base::recordToJson(form->info()), base::recordToJson(before));
    // The change mark stays set from the rows tapped before; backing out of a chooser does not
    // take it back.
    EXPECT_TRUE(form->isChange());
}

// The chooser writes into the screen directly below it only when that screen holds a record.
TEST_F(KQPersonalInfoControllerTest, AChooserOverAnotherScreenOrAloneWritesNothingAndStillReturns) {
    auto storyboard = ui::Storyboard::storyboardWithName(KQPersonalInfoController::kStoryboard);
    // A plain view controller holds no record, so the chooser has nothing to write into and just
    // pops.
    auto below = std::make_shared<ui::ViewController>();
    show(below);
    push(storyboard->instantiateViewControllerWithIdentifier("KQChooseMarryStateController"));
    choose("已婚");
    EXPECT_EQ(top(), below);

    // As the root the chooser has nothing to pop to, so the stack keeps its one controller.
    show(storyboard->instantiateViewControllerWithIdentifier("KQChooseMarryStateController"));
    choose("未婚");
    EXPECT_EQ(driver.navigationController()->viewControllers().size(), 1u);
}

// Fault: the list pickers wrote only their fields, so a chooser's return (which fills the
// fields from the record) put back the old sex and salary, and the typed name.
TEST_F(KQPersonalInfoControllerTest, WhatWasPickedOrTypedBeforeAChooserStaysBesideTheChosenValue) {
    serveUserInfo(personalInfoRecord());
    auto form = open();
    // Goes through typed fields and three kinds of picker (list, date and area) before a chooser
    // is opened. Since the chooser's return fills the fields from the record, each of these values
    // must have reached the record by then.
    type("name", "林晓明");
    // The identity row lies further down and has to be in view before it can be typed into.
    reveal("ID");
    type("ID", "123456789012345");
    ASSERT_TRUE(selectRow("sex"));
    pickFromList("女");
    ASSERT_TRUE(selectRow("salary"));
    pickFromList("15000-19999元");
    ASSERT_TRUE(selectRow("birthDay"));
    driver.settle();
    auto date = toolbarPicker<KKDateTimePicker>();
    ASSERT_NE(date, nullptr);
    // The wheel is set in seconds since 1970, so the day is parsed first; it ends up in the field
    // as 1991-02-03.
    date->picker->setDateByUser(base::dates::parse("1991-02-03", "yyyy-MM-dd")->secondsSince1970);
    tapToolbar(*date, 4);
    ASSERT_TRUE(selectRow("living"));
    driver.settle();
    auto area = toolbarPicker<KKAreaPicker>();
    ASSERT_NE(area, nullptr);
    // Wheel 2 alone is turned, so province and city stay as the field had them: 广东省-深圳市-罗湖区
    // becomes 广东省-深圳市-福田区.
    turn(*area->picker, 2, "福田区");
    tapToolbar(*area, 4);

    ASSERT_TRUE(selectRow("education"));
    driver.settle(1);
    choose("硕士");
    ASSERT_EQ(top(), form);
    EXPECT_EQ(fields(*form),
              (Strings{"林晓明", "女", "1991-02-03", "13912345678", "目前正在找工作", "5-7年",
                       "广东省-深圳市-福田区", "身份证", "123456789012345", "linxiao@example.com",
                       "15000-19999元", "广东省-广州市-天河区", "已婚", "十年珠宝设计经验", "硕士"}));
    // The field shows 女 while the record keeps the code "0".
    EXPECT_EQ(form->info().Gender, "0");
}

// The list pickers open on what the field shows and write the choice into the field and the
// record (the rows of the five choosers do not open them, but the form keeps their actions).
TEST_F(KQPersonalInfoControllerTest, EachListPickerOpensOnTheFieldsTextAndWritesFieldAndRecord) {
    serveUserInfo(personalInfoRecord());
    auto form = open();
    using Form = KQPersonalInfoController;
    // The form's actions are called directly through member pointers. Each case names the action,
    // the field it fills and the member of the record, with the text shown before and after.
    struct Case {
        const char* name;
        void (Form::*action)();
        std::shared_ptr<ui::TextField> (Form::*field)() const;
        const char* shown;
        const char* picked;
        std::string KQPersonalInfo::*store;
        // Differs from picked in the gender case alone, where 女 is stored as "0"; the other texts
        // are stored as they are shown.
        const char* stored;
    } cases[] = {
        {"sex", &Form::selectSex, &Form::sex, "男", "女", &KQPersonalInfo::Gender, "0"},
        {"job status", &Form::selectWorkState, &Form::workState, "目前正在找工作", "我暂时不想找工作",
         &KQPersonalInfo::JobStatus, "我暂时不想找工作"},
        {"work years", &Form::selectWorkTime, &Form::workTime, "5-7年", "在读学生",
         &KQPersonalInfo::WorkYears, "在读学生"},
        {"education", &Form::selectEducation, &Form::education, "本科", "博士",
         &KQPersonalInfo::EducationalBackground, "博士"},
        {"document", &Form::selectIDType, &Form::IDType, "身份证", "护照", &KQPersonalInfo::CardType, "护照"},
        {"salary", &Form::selectSalary, &Form::salary, "8000-9999元", "面议", &KQPersonalInfo::Salary,
         "面议"},
        {"marriage", &Form::selectMarry, &Form::marry, "已婚", "保密", &KQPersonalInfo::MaritalStatus,
         "保密"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ((*form).*c.action)();
        driver.settle();
        auto picker = listPicker();
        ASSERT_NE(picker, nullptr);
        auto wheel = picker->pickerView.lock();
        // The wheel must open on the row of the field's text; otherwise confirming without a turn
        // would change the value.
        EXPECT_EQ(wheel->titleForRow(wheel->selectedRowInComponent(0), 0), c.shown);
        pickFromList(c.picked);
        EXPECT_EQ(text(((*form).*c.field)()), c.picked);
        EXPECT_EQ(form->info().*c.store, c.stored);
    }
}

TEST_F(KQPersonalInfoControllerTest, TheAreaPickersStartFromTheFieldAndWriteProvinceCityAndDistrict) {
    serveUserInfo(nlohmann::json::object());
    auto form = open();
    // An empty or never filled field starts the wheels at 广东省, 深圳市, 罗湖区. A field with two parts
    // sets the first two wheels, and the district wheel then stands at 荔湾区 for 广州市.
    struct Case {
        const char* name;
        const char* outlet;
        const char* before;
        Strings wheels;
        // An empty field stays empty while the picker is open, but 未填写 is replaced by the starting
        // place as soon as it opens, and cancelling does not bring it back.
        const char* shownWhileOpen;
    } cases[] = {
        {"empty", "living", "", {"广东省", "深圳市", "罗湖区"}, ""},
        {"never filled", "rootLiving", "未填写", {"广东省", "深圳市", "罗湖区"}, "广东省-深圳市-罗湖区"},
        {"province and city", "rootLiving", "广东省-广州市", {"广东省", "广州市", "荔湾区"}, "广东省-广州市"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto field = std::dynamic_pointer_cast<ui::TextField>(control(c.outlet));
        // Set on the field and not in the record, so the picker has to take its start from the
        // field.
        field->setText(c.before);
        ASSERT_TRUE(selectRow(c.outlet));
        driver.settle();
        auto picker = toolbarPicker<KKAreaPicker>();
        ASSERT_NE(picker, nullptr);
        EXPECT_TRUE(driver.hasText("省市区选择"));
        EXPECT_EQ(wheelValues(*picker->picker), c.wheels);
        EXPECT_EQ(field->text(), c.shownWhileOpen);
        tapToolbar(*picker, 0);  // cancel keeps what the field shows
        EXPECT_EQ(field->text(), c.shownWhileOpen);
    }
    ASSERT_TRUE(selectRow("rootLiving"));
    driver.settle();
    auto picker = toolbarPicker<KKAreaPicker>();
    // Turning the province moves the city wheel along, which then stands on 北京市 without a turn of
    // its own. The district can be chosen only after that, when its wheel holds the new rows.
    turn(*picker->picker, 0, "北京市");
    turn(*picker->picker, 2, "朝阳区");
    tapToolbar(*picker, 4);
    EXPECT_EQ(text(form->rootLiving()), "北京市-北京市-朝阳区");
    EXPECT_EQ(form->info().NativeLand, "北京市-北京市-朝阳区");
    // A city without districts: province and city.
    ASSERT_TRUE(selectRow("living"));
    driver.settle();
    picker = toolbarPicker<KKAreaPicker>();
    // 东莞市 has no districts, so the text ends after the city, with no trailing hyphen.
    turn(*picker->picker, 1, "东莞市");
    tapToolbar(*picker, 4);
    EXPECT_EQ(text(form->living()), "广东省-东莞市");
    EXPECT_EQ(form->info().Living, "广东省-东莞市");
}

TEST_F(KQPersonalInfoControllerTest, PhoneAndEMailRowsPointToTheSettingsAndTheSecrecyToggles) {
    serveUserInfo(personalInfoRecord());
    auto form = open();
    for (const char* outlet : {"phone", "Email"}) {
        SCOPED_TRACE(outlet);
        ASSERT_TRUE(selectRow(outlet));
        EXPECT_TRUE(hudShows("请前往设置菜单修改"));
        EXPECT_EQ(listPicker(), nullptr);
        // Lets the first hint go, so that the second row has to bring up its own.
        driver.settle(2);
    }
    // The loaded mark is set, so one tap takes it off, on the button and in the record together.
    ASSERT_TRUE(selectRow("isSecrecy"));
    EXPECT_FALSE(form->isSecrecy()->isSelected());
    EXPECT_FALSE(form->info().IsSecrecy);
}

// The form is longer than the room the keyboard leaves: Tab goes through every field a tap
// reaches, in the order of the rows, scrolling each above the keyboard, and round again.
TEST_F(KQPersonalInfoControllerTest, TabVisitsEveryFieldATapReachesInOrderAndWrapsBothWays) {
    serveUserInfo(personalInfoRecord());
    auto form = open();
    // The rows from top to bottom. Fields filled by a picker or a chooser are in the list too, so
    // the test finds out for itself which ones take a tap.
    const Strings rows = {"name",      "sex",    "birthDay", "phone",     "rootLiving",
                          "workState", "living", "workTime", "education", "IDType",
                          "ID",        "Email",  "salary",   "marry",     "selfIntroduce"};
    // Those a tap lands in once their row is in view (the others open a picker or a chooser).
    Strings tappable;
    for (const auto& outlet : rows) {
        auto control = reveal(outlet);
        ASSERT_NE(control, nullptr) << outlet;
        // Asked after reveal, since a control out of view could not take the tap.
        if (ui::Application::shared().tapWouldLandIn(*control, true)) tappable.push_back(outlet);
    }
    // Three fields are left, and the expected orders below depend on exactly these three.
    ASSERT_EQ(tappable, (Strings{"name", "ID", "selfIntroduce"}));

    ASSERT_TRUE(selectRow("name"));
    ASSERT_TRUE(form->name()->isFirstResponder());
    // A field's accessibility label equals its outlet name, which is why the results can be
    // compared with the names above.
    const auto focused = [&]() -> std::string {
        auto* view = dynamic_cast<ui::View*>(window->firstResponder());
        return view ? view->accessibilityLabel() : "(none)";
    };
    // In reach means focused, with the keyboard up, and still able to take a tap, so not covered
    // by the keyboard.
    const auto inReach = [&] {
        auto* view = dynamic_cast<ui::View*>(window->firstResponder());
        return view && window->isKeyboardVisible() && ui::Application::shared().tapWouldLandIn(*view, true);
    };
    Strings forwards, backwards;
    // As many presses as there are fields bring the focus round to where it began: from name over
    // ID and selfIntroduce back to name.
    for (size_t i = 0; i < tappable.size(); ++i) {
        ASSERT_TRUE(driver.pressKey(ui::Key::Tab));
        forwards.push_back(focused());
        EXPECT_TRUE(inReach()) << forwards.back();
    }
    EXPECT_EQ(forwards, (Strings{"ID", "selfIntroduce", "name"}));
    for (size_t i = 0; i < tappable.size(); ++i) {
        // Shift with Tab runs the same ring backwards, starting again from name.
        ASSERT_TRUE(driver.pressKey(ui::Key::Tab, ui::KeyShift));
        backwards.push_back(focused());
        EXPECT_TRUE(inReach()) << backwards.back();
    }
    EXPECT_EQ(backwards, (Strings{"selfIntroduce", "ID", "name"}));
    // Typed after Tab, the text goes where the focus is.
    ASSERT_TRUE(driver.pressKey(ui::Key::Tab));
    ASSERT_TRUE(driver.typeText("X"));
    // One Tab from name leads to ID, and the X lands behind the stored number, so the caret stands
    // at the end of the text.
    EXPECT_EQ(form->ID()->text(), std::string(personalInfoRecord()["CardId"]) + "X");
}

// Counts the saves over three ways of leaving: after typing alone, after a row with "不保存", and
// after a row with "保存".
TEST_F(KQPersonalInfoControllerTest, LeavingAsksOnlyAfterARowWasSelected) {
    serveUserInfo(personalInfoRecord());
    backend->handle("MemberContacts", "UpdatePersonalInfo",
                    [](const sandbox::BackendRequest&) { return sandbox::envelope("1"); });
    // Only typing: no question.
    auto form = open();
    type("name", "林晓明");
    ASSERT_TRUE(driver.tapBack());
    driver.settle(1);
    EXPECT_EQ(driver.navigationController()->viewControllers().size(), 1u);
    EXPECT_EQ(requestCount("UpdatePersonalInfo"), 0u);

    // A row selected: "不保存" leaves, "保存" saves and then leaves.
    for (const char* answer : {"不保存", "保存"}) {
        SCOPED_TRACE(answer);
        form = open();
        // Tapping the row is what raises the question. The picked 女 comes back at the end as the
        // "0" in the request.
        ASSERT_TRUE(selectRow("sex"));
        pickFromList("女");
        ASSERT_TRUE(driver.tapBack());
        ASSERT_TRUE(waitForAlert("是否保存您的修改"));
        EXPECT_EQ(driver.alertButtonTitles(), (Strings{"不保存", "保存"}));
        ASSERT_TRUE(driver.pressAlertButton(answer));
        // Both answers end with the form gone; after "保存" the pop waits for the backend to accept
        // the save.
        ASSERT_TRUE(waitFor([&] { return driver.navigationController()->viewControllers().size() == 1; }));
    }
    EXPECT_EQ(requestCount("UpdatePersonalInfo"), 1u);
    EXPECT_EQ(backend->lastRequest("UpdatePersonalInfo")->value("Gender"), "0");
}

// In the registration there is no load and no back item. Both the save and the skip lead on to the
// intention form, and the registration flag is passed on to it.
TEST_F(KQPersonalInfoControllerTest, InRegistrationTheFormLoadsNothingAndLeadsOnToTheJobIntention) {
    backend->handle("MemberContacts", "UpdatePersonalInfo",
                    [](const sandbox::BackendRequest&) { return sandbox::envelope("1"); });
    auto form = openForRegistration();
    driver.settle(1);
    EXPECT_EQ(requestCount("GetUserInfo"), 0u);
    EXPECT_EQ(form->navigationItem().leftBarButtonItem(), nullptr);
    ASSERT_NE(form->navigationItem().rightBarButtonItem(), nullptr);
    EXPECT_EQ(form->navigationItem().rightBarButtonItem()->title, "跳过");
    // Only the account's phone and the default gender show.
    Strings shown = fields(*form);
    // Position 1 is the gender and position 3 the phone; the other thirteen texts are empty.
    EXPECT_EQ(shown, (Strings{"", "女", "", kSeekerPhone, "", "", "", "", "", "", "", "", "", "", ""}));
    // The empty e-mail row, which is bound in the settings, says so in grey instead of standing blank.
    EXPECT_EQ(form->Email()->placeholder(), "请在设置中绑定");
    EXPECT_TRUE(driver.hasText("请在设置中绑定"));

    fillRequired(*form);
    // Replaces the name from fillRequired, so the account's new LoginName can be traced to this
    // form.
    form->name()->setText("新用户");
    // "next" is not among the outlets that control knows, so it is found by its label on the
    // screen.
    ASSERT_TRUE(selectRow("next"));
    ASSERT_TRUE(
        waitFor([&] { return std::dynamic_pointer_cast<KQMyIntensionController>(top()) != nullptr; }));
    auto intention = std::dynamic_pointer_cast<KQMyIntensionController>(top());
    EXPECT_TRUE(intention->isFromRegister());
    EXPECT_EQ(KQAccountTool::account()->LoginName, "新用户");
    EXPECT_EQ(KQAccountTool::account()->Phone, kSeekerPhone);

    // "跳过" leads on the same way, with nothing sent.
    form = openForRegistration();
    // The first half of the test has already sent a save, so the skip is measured against that
    // count and not against zero.
    const size_t saves = requestCount("UpdatePersonalInfo");
    auto skip = form->navigationItem().rightBarButtonItem();
    skip->action(*skip);
    driver.settle(1);
    intention = std::dynamic_pointer_cast<KQMyIntensionController>(top());
    ASSERT_NE(intention, nullptr);
    EXPECT_TRUE(intention->isFromRegister());
    EXPECT_EQ(requestCount("UpdatePersonalInfo"), saves);
}

// A refusal must not lead on to the next step: the intention form is not pushed, and what was
// filled in stays for another try.
TEST_F(KQPersonalInfoControllerTest, ARefusedSaveInRegistrationStaysOnTheForm) {
    refuse("MemberContacts", "UpdatePersonalInfo", "姓名含有非法字符");
    auto form = openForRegistration();
    fillRequired(*form);
    ASSERT_TRUE(selectRow("next"));
    ASSERT_TRUE(waitForHud("姓名含有非法字符"));
    driver.settle(1);
    EXPECT_EQ(top(), form);
    EXPECT_EQ(text(form->name()), "林晓");
}

// The counterpart of the registration: the right item saves, the left item carries an image, and
// there is no "next" button on the screen.
TEST_F(KQPersonalInfoControllerTest, OutsideTheRegistrationTheFormSavesAndGoesBackWithItsOwnItems) {
    serveUserInfo(personalInfoRecord());
    auto form = open();
    ASSERT_NE(form->navigationItem().rightBarButtonItem(), nullptr);
    EXPECT_EQ(form->navigationItem().rightBarButtonItem()->title, "保存");
    ASSERT_NE(form->navigationItem().leftBarButtonItem(), nullptr);
    EXPECT_NE(form->navigationItem().leftBarButtonItem()->image, nullptr);
    EXPECT_EQ(find("next"), nullptr);
}

}  // namespace
