// The company's introduction and contact forms against the sandbox: loading by the address and
// location rules, the checks, the saves and what they leave in the account, the pickers, the
// row icons, and the size and nature choosers of the search results.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Classes/Company/KQCompanyFilterChooser.h"
#include "Classes/Company/KQCompanyIntroController.h"
#include "Classes/Company/KQCompanyProfileTableViewController.h"
#include "Classes/Company/KQContactController.h"
#include "Classes/Foundation/KQChooseLocationViewController.h"
#include "Classes/Kit/forms/KKAreaPicker.h"
#include "Classes/Kit/forms/KQCommonPickerView.h"
#include "Classes/Kit/forms/PlaceholderTextView.h"
#include "Classes/Kit/lists/NoNetWorkView.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/models/KQShaixuanModel.h"
#include "Classes/Kit/models/KQTakesCompanyFilters.h"
#include "platform/base/Files.h"
#include "platform/device/MapView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "sandbox/BackendServer.h"
#include "tests/Classes/Company/CompanyTesting.h"
#include "tests/support/AccountScreensFixture.h"

namespace {

// Backend actions of the two saves, used to count, hold and refuse them separately.
constexpr const char* kIntroSave = "UpdateCompanyIntroduction";
constexpr const char* kContactSave = "UpdateCompanyContact";

// Rows of the two forms.
enum IntroRow { kNameRow, kXingzhiRow, kGuimoRow, kIntroPhoneRow };
// Rows counted from the contact form's first row. The introduction form has the same block after
// its own rows, starting at kIntroPhoneRow, so its location row is 3 + 6 = 9.
constexpr int kContactRegionRow = 4;
constexpr int kContactLocationRow = 6;

// A results screen under the choosers.
class ResultsBelow : public ui::ViewController, public KQTakesCompanyFilters {
  public:
    // Returns a reference to the member, so what a chooser writes through it can be read back from
    // model_.
    const std::shared_ptr<KQShaixuanModel>& model() const override { return model_; }
    void setIsNeedRefresh(bool isNeedRefresh) override { needsRefresh = isNeedRefresh; }
    std::shared_ptr<KQShaixuanModel> model_ = std::make_shared<KQShaixuanModel>();
    // Starts false and is set through setIsNeedRefresh(), which is how a test sees that a chooser
    // asked for new results.
    bool needsRefresh = false;
};

// Reduces a request's headers to the names the forms send and keeps their order of arrival. Host,
// userId, Accept, Tel gives userId, Tel. A name sent twice would be listed twice and fail the
// comparison.
std::vector<std::string> headerOrder(const sandbox::BackendRequest& request) {
    static const std::set<std::string> sent = {"userId",  "userPwd", "CompanyName", "CompanyType",
                                               "CompanySize", "CompanyInformation", "Tel", "Fax",
                                               "Website", "Email",  "Address", "Latitude", "Longitude"};
    std::vector<std::string> order;
    // The raw list is used because the order is what the tests check. The names are compared
    // exactly, upper and lower case included.
    for (const auto& [name, value] : request.rawHeaders)
        if (sent.count(name)) order.push_back(name);
    return order;
}

// Fixture for the introduction and contact forms. The scenes are registered and a company is
// signed in before each test; a form is then made from the storyboard, pushed and loaded by
// open(), and the helpers type, select and save as a user would.
class KQCompanyProfileFormsTest : public kqx::testing::AccountScreensTest {
  protected:
    void SetUp() override {
        AccountScreensTest::SetUp();
        KQCompanyIntroController::registerScenes();
        KQContactController::registerScene();
        signIn(kCompanyId, "1");
    }
    void TearDown() override {
        // Answers a test left held are let go before the base fixture takes its parts down.
        backend->releaseHeld();
        AccountScreensTest::TearDown();
    }

    // Makes the form from its storyboard scene, pushes it over a plain root and waits for its
    // load. The result is null when the storyboard or the scene is missing or the scene holds
    // another type, so callers check it before use.
    template <class Form>
    std::shared_ptr<Form> open(const char* scene) {
        show(std::make_shared<ui::ViewController>());
        auto board = ui::Storyboard::storyboardWithName(KQCompanyProfileForm::kStoryboard);
        auto form = std::dynamic_pointer_cast<Form>(board ? board->instantiateViewControllerWithIdentifier(scene)
                                                          : nullptr);
        EXPECT_NE(form, nullptr);
        // The expectation above records the failure but does not stop, because a function with a
        // result cannot use a fatal assertion. Without this return a null form would be pushed.
        if (!form) return nullptr;
        push(form);
        EXPECT_TRUE(allAnswersLanded());
        driver.settle();
        return form;
    }
    std::shared_ptr<KQCompanyIntroController> openIntro() {
        return open<KQCompanyIntroController>(KQCompanyIntroController::kScene);
    }
    std::shared_ptr<KQContactController> openContact() { return open<KQContactController>(KQContactController::kScene); }

    std::shared_ptr<ui::ViewController> top() { return driver.navigationController()->topViewController(); }

    // Goes through the keyboard, unlike setText(), so the form sees a real edit. An empty text
    // just clears the field. Giving up the focus ends the editing before the next step.
    void typeInto(const std::shared_ptr<ui::TextField>& field, const std::string& text) {
        ASSERT_TRUE(driver.tap(field));
        ASSERT_TRUE(driver.clearText());
        if (!text.empty()) ASSERT_TRUE(driver.typeText(text));
        field->resignFirstResponder();
        driver.settle();
    }
    void selectRow(KQCompanyProfileForm& form, int row) {
        // Values below 100 are rows of section 0; from 100 on they are rows of section 1, so 103
        // would be its row 3.
        ASSERT_TRUE(driver.selectRow(form.tableView(), row < 100 ? 0 : 1, row % 100));
        driver.settle();
    }
    void save() {
        // The button is found by its title, so the form to be saved has to be the screen on show.
        ASSERT_TRUE(driver.tapText("保存"));
        driver.settle();
    }
    static bool hasNoNetworkView(ui::ViewController& screen) {
        // Looks at the direct subviews and not deeper, so the view counts only where it lies
        // straight on the screen's own view.
        for (const auto& view : screen.view()->subviews())
            if (std::dynamic_pointer_cast<NoNetWorkView>(view)) return true;
        return false;
    }
    std::shared_ptr<KKAreaPicker> areaPicker() {
        std::shared_ptr<KKAreaPicker> picker;
        // The picker lies on the window and not in the form. With several there, the last one in
        // the list wins; with none the result is null.
        for (const auto& view : window->subviews())
            if (auto candidate = std::dynamic_pointer_cast<KKAreaPicker>(view)) picker = candidate;
        return picker;
    }
};

TEST_F(KQCompanyProfileFormsTest, BothFormsShowTheRecordByTheAddressAndLocationRules) {
    auto contact = openContact();
    ASSERT_NE(contact, nullptr);
    EXPECT_EQ(contact->title(), "联系方式");
    EXPECT_EQ(contact->phone()->text(), "0755-82345678");
    EXPECT_EQ(contact->fax()->text(), "0755-82345679");
    EXPECT_EQ(contact->webSite()->text(), "www.jinhui-jewellery.example.com");
    EXPECT_EQ(contact->email()->text(), "hr@jinhui-jewellery.example.com");
    // The record's single address is split at its blank: region before it, street after it.
    EXPECT_EQ(contact->rootAddress()->text(), "广东-深圳-罗湖区");
    EXPECT_EQ(contact->adress()->text(), "水贝珠宝产业园B座8楼");
    // Latitude and longitude are shown in one field, joined by a comma; the save takes them apart
    // again.
    EXPECT_EQ(contact->location()->text(), "22.584150,114.131480");

    auto intro = openIntro();
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(intro->title(), "修改公司信息");
    EXPECT_EQ(intro->name()->text(), "深圳金辉珠宝有限公司");
    EXPECT_EQ(intro->xingzhi()->text(), "民营企业");
    EXPECT_EQ(intro->guimo()->text(), "101-500人");
    // Position 0 checks how the text begins without repeating the whole introduction.
    EXPECT_EQ(intro->intro()->text().find("深圳金辉珠宝有限公司创立于2003年"), 0u);
    EXPECT_EQ(intro->intro()->placeholder(), "填写企业信息介绍");
    EXPECT_EQ(intro->rootAddress()->text(), "广东-深圳-罗湖区");
    ASSERT_TRUE(intro->model().has_value());
    EXPECT_EQ(intro->model()->CompanySize, "101-500人");
}

TEST_F(KQCompanyProfileFormsTest, AnAddressWithoutABlankAndAZeroLocationLeaveTheirFieldsAsTheyWere) {
    backend->handle(kMemberController, kCompanyInfoLoad, [](const sandbox::BackendRequest&) {
        // An address without a blank has no region part, so it goes whole into the street field. A
        // location of 0 and 0 counts as none and must not show up as a pair of zeros.
        return sandbox::envelope("1", "", nlohmann::json::array({{{"Tel", "1"}, {"Address", "水贝"},
                                                                   {"Latitude", "0"}, {"Longitude", "0"}}}));
    });
    auto contact = openContact();
    ASSERT_NE(contact, nullptr);
    EXPECT_EQ(contact->rootAddress()->text(), "");
    EXPECT_EQ(contact->adress()->text(), "水贝");
    EXPECT_EQ(contact->location()->text(), "");
}

TEST_F(KQCompanyProfileFormsTest, RequiredFieldsAreCheckedInOrderThenTheEmail) {
    struct Case {
        bool intro;
        std::vector<std::string> cleared;
        std::string email;
        std::string error;
    };
    // For each form: everything required missing, then one field missing, then a complete form
    // with a bad email. The email is blank in the cases with missing fields, so their error can
    // come only from the required ones. The last case shows that a name, an at sign and a bare
    // word are not enough.
    const std::vector<Case> cases = {
        {true, {"name", "xingzhi", "phone", "adress", "rootAddress", "location"}, "", "请填写完整公司介绍信息"},
        {true, {"location"}, "", "请填写完整公司介绍信息"},
        {true, {}, "not-an-address", "请输入有效的邮箱地址"},
        {false, {"phone", "adress", "rootAddress", "location"}, "", "带*号的选项必须填写完整"},
        {false, {"location"}, "", "带*号的选项必须填写完整"},
        {false, {}, "a@b", "请输入有效的邮箱地址"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error + (c.intro ? " intro" : " contact"));
        std::shared_ptr<KQCompanyProfileForm> form;
        if (c.intro)
            form = openIntro();
        else
            form = openContact();
        ASSERT_NE(form, nullptr);
        for (const auto& outlet : c.cleared)
            std::dynamic_pointer_cast<ui::TextField>(driver.findByAccessibilityLabel(outlet))->setText("");
        form->email()->setText(c.email);
        // Both saves are counted together, and anew in each pass, so neither form may send
        // anything.
        const size_t saves = requestCount(kIntroSave) + requestCount(kContactSave);
        save();
        EXPECT_TRUE(waitForHud(c.error));
        EXPECT_EQ(form->validationError(), c.error);
        // A save wrongly sent would have arrived by now, so the count below is final.
        EXPECT_TRUE(allAnswersLanded());
        EXPECT_EQ(requestCount(kIntroSave) + requestCount(kContactSave), saves);
    }
}

TEST_F(KQCompanyProfileFormsTest, TheIntroductionSaveSendsItsHeadersInOrderAndRenamesTheAccount) {
    auto intro = openIntro();
    ASSERT_NE(intro, nullptr);
    typeInto(intro->name(), "金辉珠宝集团");
    // The size, the fax and the email may be blank: the save goes through and sends them empty, as
    // the checks on the request show.
    intro->guimo()->setText("");
    intro->fax()->setText("");
    intro->email()->setText("");
    save();
    ASSERT_TRUE(waitForRequest(kIntroSave));
    ASSERT_TRUE(allAnswersLanded());
    ASSERT_TRUE(waitForAlert("保存成功"));
    const auto request = backend->lastRequest(kIntroSave);
    ASSERT_TRUE(request.has_value());
    // One comparison covers the presence and the order of the thirteen headers, the blank ones
    // included.
    EXPECT_EQ(headerOrder(*request),
              (std::vector<std::string>{"userId", "userPwd", "CompanyName", "CompanyType", "CompanySize",
                                        "CompanyInformation", "Tel", "Fax", "Website", "Email", "Address",
                                        "Latitude", "Longitude"}));
    EXPECT_EQ(request->value("CompanyName"), "金辉珠宝集团");
    EXPECT_EQ(request->value("CompanySize"), "");
    EXPECT_EQ(request->value("Email"), "");
    // Region and street are joined with one blank, the reverse of the split at loading, so that
    // the next load can split them again.
    EXPECT_EQ(request->value("Address"), "广东-深圳-罗湖区 水贝珠宝产业园B座8楼");
    // The location text is cut at its comma: the part before it is the latitude, the part after it
    // the longitude.
    EXPECT_EQ(request->value("Latitude"), "22.584150");
    EXPECT_EQ(request->value("Longitude"), "114.131480");
    // Renamed before any reload; the password stays.
    auto account = KQAccountTool::account();
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(account->CompanyName, "金辉珠宝集团");
    EXPECT_EQ(account->LoginName, "金辉珠宝集团");
    // The rename writes the account back, and it must keep the password while doing so.
    EXPECT_FALSE(account->passwd.empty());
    ASSERT_TRUE(driver.pressAlertButton("好的"));
    driver.settle();
    // Closing the notice of success leaves the form.
    EXPECT_NE(top(), intro);
    // The next load shows the saved name.
    auto again = openIntro();
    // A new form has nothing but its own load to go by, so the name shown here comes from the
    // backend.
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->name()->text(), "金辉珠宝集团");
}

TEST_F(KQCompanyProfileFormsTest, TheAccountTakesTheNameSentNotTheOneTypedSince) {
    auto intro = openIntro();
    ASSERT_NE(intro, nullptr);
    typeInto(intro->name(), "金辉珠宝集团");
    // Holding the answer opens a gap between sending and answering, in which the field can change.
    backend->holdAnswers([](const sandbox::BackendRequest& request) { return request.action == kIntroSave; });
    save();
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
    // The field now differs from the name sent. An answer that read the field would store a name
    // the backend never got.
    intro->name()->setText("另一个名字");
    backend->releaseHeld();
    ASSERT_TRUE(allAnswersLanded());
    ASSERT_TRUE(waitForAlert("保存成功"));
    EXPECT_EQ(KQAccountTool::account()->CompanyName, "金辉珠宝集团");
    EXPECT_EQ(KQAccountTool::account()->LoginName, "金辉珠宝集团");
    ASSERT_TRUE(driver.pressAlertButton("好的"));
    driver.settle();
}

TEST_F(KQCompanyProfileFormsTest, TheCentreShowsTheSavedNameAfterItsNextMemberInformation) {
    // The centre has its own storyboard, which the fixture does not register.
    KQCompanyProfileTableViewController::registerStoryboard();
    auto centre = std::dynamic_pointer_cast<KQCompanyProfileTableViewController>(
        ui::Storyboard::storyboardWithName(KQCompanyProfileTableViewController::kStoryboard)
            ->instantiateInitialViewController());
    ASSERT_NE(centre, nullptr);
    show(centre);
    ASSERT_TRUE(allAnswersLanded());
    auto board = ui::Storyboard::storyboardWithName(KQCompanyProfileForm::kStoryboard);
    auto intro = std::dynamic_pointer_cast<KQCompanyIntroController>(
        board->instantiateViewControllerWithIdentifier(KQCompanyIntroController::kScene));
    ASSERT_NE(intro, nullptr);
    // The form is pushed straight over the centre and not through openIntro(), which would put a
    // plain root under it. The centre has to lie below for its reload on return to be seen.
    push(intro);
    ASSERT_TRUE(allAnswersLanded());
    typeInto(intro->name(), "金辉珠宝集团");
    save();
    ASSERT_TRUE(waitForRequest(kIntroSave));
    ASSERT_TRUE(waitForAlert("保存成功"));
    // Stored before any reload.
    EXPECT_EQ(KQAccountTool::account()->LoginName, "金辉珠宝集团");
    ASSERT_TRUE(driver.pressAlertButton("好的"));
    driver.settle();
    ASSERT_EQ(top(), centre);
    // The centre's member information on its return answers the renamed account.
    ASSERT_TRUE(allAnswersLanded());
    // The centre shows the name as a button's title, set from the member information that has just
    // landed.
    EXPECT_EQ(centre->name()->currentTitle(), "金辉珠宝集团");
    // That answer writes to the account as well, so this checks that it did not bring the old name
    // back.
    EXPECT_EQ(KQAccountTool::account()->CompanyName, "金辉珠宝集团");
    EXPECT_EQ(KQAccountTool::account()->LoginName, "金辉珠宝集团");
}

TEST_F(KQCompanyProfileFormsTest, AnIntroductionAnswerAfterASignOutWritesNoAccount) {
    auto intro = openIntro();
    ASSERT_NE(intro, nullptr);
    backend->holdAnswers([](const sandbox::BackendRequest& request) { return request.action == kIntroSave; });
    save();
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
    // Signing out while the save is under way leaves no account to rename when the answer comes.
    KQAccountTool::removeAccount();
    backend->releaseHeld();
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(KQAccountTool::account(), nullptr);
    // The stored file is checked besides the account in memory, since an account written back to
    // it would survive the sign-out.
    EXPECT_FALSE(base::files::exists(KQAccountTool::accountPath()));
}

TEST_F(KQCompanyProfileFormsTest, ASecondSaveWhileTheFirstRunsSendsNothing) {
    for (const char* form : {"introduction", "contact"}) {
        SCOPED_TRACE(form);
        const std::string action = std::string(form) == "introduction" ? kIntroSave : kContactSave;
        std::shared_ptr<ui::ViewController> screen =
            std::string(form) == "introduction" ? std::shared_ptr<ui::ViewController>(openIntro()) : openContact();
        ASSERT_NE(screen, nullptr);
        const size_t before = requestCount(action);
        // The action is captured by value, as the filter goes on being asked after this statement
        // has finished.
        backend->holdAnswers([action](const sandbox::BackendRequest& request) { return request.action == action; });
        save();
        // The first save must have reached the backend before the second tap, or the test would
        // not show two saves overlapping.
        ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
        save();
        driver.settle();
        // Exactly one more than before: the first save went out and the second tap added none.
        EXPECT_EQ(requestCount(action), before + 1);
        backend->releaseHeld();
        ASSERT_TRUE(allAnswersLanded());
        ASSERT_TRUE(waitForAlert("保存成功"));
        ASSERT_TRUE(driver.pressAlertButton("好的"));
        driver.settle();
        // The first save still ends normally: its answer brings the notice, and closing that
        // leaves the form.
        EXPECT_NE(top(), screen);
    }
}

TEST_F(KQCompanyProfileFormsTest, TheContactSaveSendsItsHeadersAndLeavesTheAccountAlone) {
    const auto before = KQAccountTool::account();
    auto contact = openContact();
    ASSERT_NE(contact, nullptr);
    // Two numbers in one field are accepted and sent as typed, separator included.
    typeInto(contact->phone(), "0755-1111、0755-2222");
    contact->webSite()->setText("");
    save();
    ASSERT_TRUE(waitForRequest(kContactSave));
    ASSERT_TRUE(allAnswersLanded());
    ASSERT_TRUE(waitForAlert("保存成功"));
    const auto request = backend->lastRequest(kContactSave);
    ASSERT_TRUE(request.has_value());
    // Nine headers where the introduction sends thirteen: the name, type, size and introduction
    // text are missing. The website is listed although it was cleared, so a blank field is still
    // sent.
    EXPECT_EQ(headerOrder(*request), (std::vector<std::string>{"userId", "userPwd", "Tel", "Fax", "Website", "Email",
                                                               "Address", "Latitude", "Longitude"}));
    EXPECT_EQ(request->value("Tel"), "0755-1111、0755-2222");
    const auto after = KQAccountTool::account();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->CompanyName, before->CompanyName);
    EXPECT_EQ(after->LoginName, before->LoginName);
    ASSERT_TRUE(driver.pressAlertButton("好的"));
    driver.settle();
    EXPECT_NE(top(), contact);
}

TEST_F(KQCompanyProfileFormsTest, RefusedOrFailedLoadsAndSavesAndALaterLoadTakesTheNoNetworkViewAway) {
    refuse(kMemberController, kCompanyInfoLoad, "公司信息不存在");
    // The refusal lands after the push has settled, so that its notice is still up.
    backend->holdAnswers(
        [](const sandbox::BackendRequest& request) { return request.action == kCompanyInfoLoad; });
    // The form is opened by hand here, because openContact() waits for the load's answer, and that
    // answer is held.
    show(std::make_shared<ui::ViewController>());
    auto board = ui::Storyboard::storyboardWithName(KQCompanyProfileForm::kStoryboard);
    auto contact = std::dynamic_pointer_cast<KQContactController>(
        board->instantiateViewControllerWithIdentifier(KQContactController::kScene));
    ASSERT_NE(contact, nullptr);
    push(contact);
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
    backend->releaseHeld();
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_TRUE(waitForHud("公司信息不存在"));
    EXPECT_EQ(contact->phone()->text(), "");

    // A load that gets no answer differs from a refused one: it puts the no-network view over the
    // form instead of showing the backend's words.
    failToAnswer(kMemberController, kCompanyInfoLoad);
    contact->getData();
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_TRUE(hasNoNetworkView(*contact));
    // The demo answers are restored before loading again; the successful load then has to take the
    // view away and fill the fields.
    answerAsDemo();
    contact->getData();
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_FALSE(hasNoNetworkView(*contact));
    EXPECT_EQ(contact->phone()->text(), "0755-82345678");

    // A refused save shows the backend's message, a failed one the general network notice. The
    // form stays on top both times, so what was entered is not lost.
    refuse(kMemberController, kContactSave, "电话号码有误");
    save();
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_TRUE(waitForHud("电话号码有误"));
    EXPECT_EQ(top(), contact);
    failToAnswer(kMemberController, kContactSave);
    save();
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_TRUE(waitForHud("获取数据失败，请检查您的网络设置"));
    EXPECT_EQ(top(), contact);
}

TEST_F(KQCompanyProfileFormsTest, TheRegionPickerStartsWhereTheRegionTextSays) {
    struct Case {
        std::string region;
        std::vector<std::string> wheels;  // the standing texts, as far as given
        std::string shownAfter;           // the field's text once the picker is up
    };
    // A blank region starts the wheels at the default and leaves the field blank. A text that
    // names no region starts at the same place but is replaced by the full default. A region given
    // in part, such as a province and a city, moves the wheels it names and keeps its own text.
    const std::vector<Case> cases = {
        {"", {"广东", "深圳", "罗湖"}, ""},
        {"未填写", {"广东", "深圳", "罗湖"}, "广东省-深圳市-罗湖区"},
        {"北京市", {"北京"}, "北京市"},
        {"广东省-广州市", {"广东", "广州"}, "广东省-广州市"},
        {"广东省-深圳市-南山区", {"广东", "深圳", "南山"}, "广东省-深圳市-南山区"},
    };
    auto contact = openContact();
    ASSERT_NE(contact, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.region);
        contact->rootAddress()->setText(c.region);
        selectRow(*contact, kContactRegionRow);
        auto picker = areaPicker();
        ASSERT_NE(picker, nullptr);
        auto& wheel = *picker->picker;
        // Compares as many wheels as the case names, so one name checks the first wheel alone. The
        // name need only be contained in the wheel's title, which may be longer, as 广东 is in 广东省.
        for (size_t component = 0; component < c.wheels.size(); ++component)
            EXPECT_NE(wheel.titleForRow(wheel.selectedRowInComponent(int(component)), int(component)).find(c.wheels[component]),
                      std::string::npos);
        EXPECT_EQ(contact->rootAddress()->text(), c.shownAfter);
        // The picker is taken off the window so that the next row can be tapped and areaPicker()
        // finds the new one.
        picker->removeFromSuperview();
        driver.settle();
    }
}

TEST_F(KQCompanyProfileFormsTest, TheMapsAnswerIsIgnoredAtZeroZeroAndElseFillsLocationAndStreet) {
    auto intro = openIntro();
    ASSERT_NE(intro, nullptr);
    // Row 3 + 6 = 9, the location row of the introduction form.
    selectRow(*intro, kIntroPhoneRow + kContactLocationRow);
    auto map = std::dynamic_pointer_cast<KQChooseLocationViewController>(top());
    ASSERT_NE(map, nullptr);
    // The map opens at the form's own location. The tolerance of 0.01 allows for small shifts of
    // the coordinate.
    EXPECT_NEAR(map->userCoordinate().latitude, 22.58415, 0.01);
    EXPECT_EQ(map->rootAddress(), "广东-深圳-罗湖区");
    EXPECT_EQ(map->userAddress(), "水贝珠宝产业园B座8楼");
    // A centre of 0,0 counts as no choice, so the street typed on the map must be dropped together
    // with the location.
    map->mapView()->setCenterCoordinate({0, 0}, false);
    map->address()->setText("别处");
    map->ok();
    driver.settle();
    ASSERT_EQ(top(), intro);
    EXPECT_EQ(intro->location()->text(), "22.584150,114.131480");
    EXPECT_EQ(intro->adress()->text(), "水贝珠宝产业园B座8楼");

    selectRow(*intro, kIntroPhoneRow + kContactLocationRow);
    map = std::dynamic_pointer_cast<KQChooseLocationViewController>(top());
    ASSERT_NE(map, nullptr);
    map->mapView()->setCenterCoordinate({22.55, 114.10}, false);
    map->address()->setText("田贝四路");
    map->ok();
    driver.settle();
    ASSERT_EQ(top(), intro);
    EXPECT_EQ(intro->adress()->text(), "田贝四路");
    // The old latitude begins with 22.5 as well, so the check of the beginning below would pass on
    // an unchanged field; this line proves that the location is new.
    EXPECT_NE(intro->location()->text(), "22.584150,114.131480");
    // Only the beginning is compared, so the test does not depend on the map giving back its
    // centre to the last digit.
    EXPECT_EQ(intro->location()->text().rfind("22.5", 0), 0u);
}

TEST_F(KQCompanyProfileFormsTest, AnAuthenticatedCompanysNameIsDisabledGreyAndStillSent) {
    auto account = KQAccountTool::account();
    account->IsAuthenticate = "True";
    // Saved before the form is opened, so that the form finds the flag when it sets up its name
    // field.
    KQAccountTool::saveAccount(*account);
    auto intro = openIntro();
    ASSERT_NE(intro, nullptr);
    EXPECT_FALSE(intro->name()->isEnabled());
    EXPECT_EQ(intro->name()->textColor, ui::Color::rgb255(153, 153, 153));
    save();
    ASSERT_TRUE(waitForRequest(kIntroSave));
    // A disabled field still counts as filled in and its text is still sent.
    EXPECT_EQ(backend->lastRequest(kIntroSave)->value("CompanyName"), "深圳金辉珠宝有限公司");
    // The save's answer writes the account back: let it land before the next step changes it.
    ASSERT_TRUE(allAnswersLanded());

    account->IsAuthenticate = "False";
    // The account object taken at the start is written back with its flag changed, and a new form
    // is opened to read it.
    KQAccountTool::saveAccount(*account);
    auto open = openIntro();
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->name()->isEnabled());
}

TEST_F(KQCompanyProfileFormsTest, RowIconsFollowTypedAndPickedTexts) {
    auto intro = openIntro();
    ASSERT_NE(intro, nullptr);
    // Finds the icon as the first image view beside the control in the same row, or null when the
    // row has none.
    auto iconOf = [](const std::shared_ptr<ui::View>& control) -> std::shared_ptr<ui::ImageView> {
        for (const auto& sibling : control->superview()->subviews())
            if (auto icon = std::dynamic_pointer_cast<ui::ImageView>(sibling)) return icon;
        return nullptr;
    };
    auto fax = iconOf(intro->fax());
    ASSERT_NE(fax, nullptr);
    // The demo record fills the fax, so the icon is highlighted from the load on; the two edits
    // below switch it off and on again.
    EXPECT_TRUE(fax->isHighlighted());
    typeInto(intro->fax(), "");
    EXPECT_FALSE(fax->isHighlighted());
    typeInto(intro->fax(), "1");
    EXPECT_TRUE(fax->isHighlighted());

    // Picked: the nature picker commits into the field.
    intro->xingzhi()->setText("");
    auto nature = iconOf(intro->xingzhi());
    EXPECT_FALSE(nature->isHighlighted());
    selectRow(*intro, kXingzhiRow);
    std::shared_ptr<KQCommonPickerView> picker;
    for (const auto& view : window->subviews())
        if (auto candidate = std::dynamic_pointer_cast<KQCommonPickerView>(view)) picker = candidate;
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->dataArr, (std::vector<std::string>{"国有企业", "三资企业", "集体企业", "民营企业"}));
    // Committed without turning the wheel, so the first entry of the list is taken.
    picker->commit();
    driver.settle();
    EXPECT_EQ(intro->xingzhi()->text(), "国有企业");
    EXPECT_TRUE(nature->isHighlighted());

    auto introduction = iconOf(intro->intro());
    // The introduction is a text view and not a text field, and its icon must follow its text too.
    intro->intro()->setText("");
    EXPECT_FALSE(introduction->isHighlighted());
}

TEST_F(KQCompanyProfileFormsTest, ChoosersWriteIntoTheResultsBelowAndNothingAboveTheForm) {
    struct Case {
        const char* scene;
        int row;
        std::string title;
        // A pointer to the model's member lets one loop check a different field for each chooser.
        std::optional<std::string> KQShaixuanModel::*field;
        std::string written;
    };
    const std::vector<Case> cases = {
        {KQChooseGuimoController::kScene, 2, "选择公司规模", &KQShaixuanModel::guiMo, "51-100人"},
        {KQChooseXingzhiController::kScene, 3, "选择公司性质", &KQShaixuanModel::xingZhi, "民营企业"},
    };
    auto board = ui::Storyboard::storyboardWithName(KQCompanyProfileForm::kStoryboard);
    ASSERT_NE(board, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        // A new results screen for each pass, so the refresh flag starts false and the model holds
        // nothing from the pass before.
        auto results = std::make_shared<ResultsBelow>();
        show(results);
        auto chooser = std::dynamic_pointer_cast<KQOptionListController>(board->instantiateViewControllerWithIdentifier(c.scene));
        ASSERT_NE(chooser, nullptr);
        // The interface is looked for on the object itself, since the pointer's declared type does
        // not show it.
        EXPECT_NE(dynamic_cast<KQAllowGuestAccess*>(chooser.get()), nullptr);
        push(chooser);
        EXPECT_EQ(chooser->title(), c.title);
        ASSERT_TRUE(driver.selectRow(chooser->tableView(), 0, c.row));
        driver.settle();
        EXPECT_EQ(top(), results);
        EXPECT_TRUE(results->needsRefresh);
        // The field is optional; one that was never written is unequal to any text, so a missing
        // write fails here too.
        EXPECT_EQ((*results->model_).*c.field, c.written);

        // Above the introduction form: nothing is written, the chooser only returns.
        auto intro = openIntro();
        ASSERT_NE(intro, nullptr);
        const std::string size = intro->guimo()->text();
        const std::string nature = intro->xingzhi()->text();
        auto above = board->instantiateViewControllerWithIdentifier(c.scene);
        push(above);
        // The first row is picked with the form underneath. The chooser must close as usual, and
        // the size and nature read beforehand must stay as they were.
        ASSERT_TRUE(driver.selectRow(std::dynamic_pointer_cast<KQOptionListController>(above)->tableView(), 0, 0));
        driver.settle();
        EXPECT_EQ(top(), intro);
        EXPECT_EQ(intro->guimo()->text(), size);
        EXPECT_EQ(intro->xingzhi()->text(), nature);
    }
}

}  // namespace
