// The chat-room and group forms against the demo backend on loopback: their checks in order, the
// category chooser, the description's limit and counter, and the creation's answers.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Kit/widgets/WebViewController.h"
#include "Classes/Messaging/CreateChatroomTableViewController.h"
#include "Classes/Messaging/CreateGroupViewController.h"
#include "Classes/Messaging/MessagingScenes.h"
#include "Classes/Messaging/TypeTableViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "tests/support/AccountScreensFixture.h"

namespace kqx::testing {
namespace {

// Length here is counted in copies of the unit, not in bytes: seventy copies of "字" make 210 bytes
// of UTF-8, yet they count as 70 against the description's limit. A count of zero or less gives an
// empty string.
std::string repeated(const std::string& unit, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += unit;
    return text;
}

// What tells the two creation forms apart.
struct CreationForm {
    // Serves both as the storyboard identifier the form is made from and as the class name it must
    // then report.
    const char* scene;
    const char* title;
    const char* chooserTitle;
    const char* nameMissing;
    const char* categoryMissing;
    // The backend action of the creation. The suite's name generator also reads it to label the
    // two runs.
    const char* action;
    // The request names the new room or group under a key of its own for each form; the category
    // and the description go under the same keys in both.
    const char* nameKey;
    const char* created;
};

const CreationForm kRoomForm{"CreateChatroomTableViewController",
                             "创建聊天室",
                             "聊天室类别",
                             "请输入聊天室名称",
                             "请选择聊天室类别",
                             "CreateVexaroRoom",
                             "roomName",
                             "创建聊天室成功"};
const CreationForm kGroupForm{
    "CreateGroupViewController", "创建群",    "群类别",    "请输入群名称", "请选择群类别",
    "CreateVexaroGroup",         "groupName", "创建群成功"};

// Each test below runs once for each form. Both scenes are held as
// CreateChatroomTableViewController, so the group's scene has to be that class or derive from it,
// or SetUp stops at its null check.
class CreateChatroomTest : public AccountScreensTest, public ::testing::WithParamInterface<CreationForm> {
  protected:
    void SetUp() override {
        AccountScreensTest::SetUp();
        // The scenes must be registered before one is asked for by its identifier further down.
        registerMessagingScenes();
        signInAsSeeker();
        // A plain screen lies under the form, so that a form closing itself has somewhere to
        // return to and the tests can recognise it.
        host = show(std::make_shared<ui::ViewController>());
        form = chatSceneAs<CreateChatroomTableViewController>(GetParam().scene);
        // A fatal failure in SetUp keeps the test body from running, so the tests use the form
        // without checking it again.
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->className(), GetParam().scene);
        push(form);
        EXPECT_EQ(form->title(), GetParam().title);
    }

    std::shared_ptr<ui::ViewController> topScreen() {
        return driver.navigationController()->topViewController();
    }

    // Chooses the row of the class chooser the category row opens.
    void chooseCategory(int row) {
        // The assertions in this helper leave only the helper. A caller goes on with the failure
        // recorded and the category unchosen.
        ASSERT_TRUE(driver.selectRow(form->tableView(), 0, CreateChatroomTableViewController::kTypeRow));
        auto chooser = std::dynamic_pointer_cast<TypeTableViewController>(topScreen());
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->title(), GetParam().chooserTitle);
        // The chooser asks the backend for its classes, so the answer has to land before a row is
        // picked.
        ASSERT_TRUE(allAnswersLanded());
        ASSERT_TRUE(driver.selectRow(chooser->tableView(), 0, row));
        driver.settle();
    }

    // Presses the bar item and lets the screen settle, but does not wait for an answer. The caller
    // waits for the alert or the notice it expects.
    void save() {
        auto item = form->navigationItem().rightBarButtonItem();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->title, "保存");
        item->press();
        driver.settle();
    }

    std::shared_ptr<ui::ViewController> host;
    std::shared_ptr<CreateChatroomTableViewController> form;
};

TEST_P(CreateChatroomTest, SavingChecksNameCategoryAndAgreementInThatOrder) {
    // Each row leaves one check to fail first. An empty name is reported even when the category
    // and agreement are in order, and also when nothing is; a category set to "未选择" counts as
    // missing although the agreement is ticked. The name of three spaces gets past the name check,
    // so the alert it meets is the agreement's.
    const struct {
        const char* name;
        bool chooseClass;  // else "未选择" is chosen, or nothing
        bool chooseNone;
        bool agree;
        const char* alert;
    } cases[] = {
        {"", true, false, true, GetParam().nameMissing},
        {"", false, false, false, GetParam().nameMissing},
        {"金饰交流", false, false, false, GetParam().categoryMissing},
        {"金饰交流", false, true, true, GetParam().categoryMissing},
        {"   ", true, false, false, "您需要同意协议之后才能继续"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alert);
        // One form goes through every case, so the category and the tick left by the case before
        // are put back first. Otherwise the class chosen in the first case would carry the third
        // past its missing category.
        form->typeLab()->setText("未选择");
        form->agreeBtn()->setSelected(false);
        ASSERT_TRUE(driver.tap(form->nameText()));
        ASSERT_TRUE(driver.clearText());
        ASSERT_TRUE(driver.typeText(c.name));
        if (c.chooseClass) chooseCategory(1);
        if (c.chooseNone) {
            // With the class list refused, row 0 can still be chosen, and the form must treat that
            // choice as no category. The demo's answers are restored straight afterwards, because
            // the last case needs a real class from the chooser.
            refuse("VexaroContacts", "GetIndustryClass", "服务器繁忙");
            chooseCategory(0);
            answerAsDemo();
        }
        // A tap toggles the button, which is why the case has to start with it unselected.
        if (c.agree) ASSERT_TRUE(driver.tap(form->agreeBtn()));
        EXPECT_EQ(form->agreeBtn()->isSelected(), c.agree);
        save();
        ASSERT_TRUE(waitForAlert(c.alert));
        ASSERT_TRUE(driver.pressAlertButton("确定"));
        // The count runs over the whole test, so it also shows that no earlier case sent a
        // creation.
        EXPECT_EQ(requestCount(GetParam().action), 0u);
        EXPECT_EQ(topScreen(), form);
    }
}

TEST_P(CreateChatroomTest, AnAcceptedCreationClosesTheFormARefusedOrFailedOneKeepsIt) {
    ASSERT_TRUE(driver.tap(form->nameText()));
    ASSERT_TRUE(driver.typeText("翡翠新人"));
    // The form is filled once and then saved three times. What the failures leave in it is what
    // the accepted creation sends at the end.
    chooseCategory(2);
    EXPECT_EQ(form->typeLab()->text(), "玉石翡翠");
    ASSERT_TRUE(driver.tap(form->infoText()));
    ASSERT_TRUE(driver.typeText("看料入门"));
    ASSERT_TRUE(driver.tap(form->agreeBtn()));

    const struct {
        const char* name;
        bool refused;
        std::string notice;
    } failures[] = {{"refused", true, "聊天室名称已存在"}, {"failed", false, KQProgressHUD::kNotNetWorkText}};
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        if (f.refused)
            refuse("VexaroContacts", GetParam().action, f.notice);
        else
            failToAnswer("VexaroContacts", GetParam().action);
        save();
        EXPECT_TRUE(waitForHud(f.notice));
        // The notice alone does not show that the answer has been dealt with. Waiting here gives a
        // form that wrongly closes the time to do so before the top screen is read.
        ASSERT_TRUE(allAnswersLanded());
        EXPECT_EQ(topScreen(), form);
        EXPECT_EQ(form->nameText()->text(), "翡翠新人");
        EXPECT_EQ(form->typeLab()->text(), "玉石翡翠");
        EXPECT_EQ(form->infoText()->text(), "看料入门");
        EXPECT_TRUE(form->agreeBtn()->isSelected());
    }

    // Ends the last failure set up above, so that the third save reaches the demo's own handler.
    answerAsDemo();
    save();
    EXPECT_TRUE(waitForHud(GetParam().created));
    ASSERT_TRUE(allAnswersLanded());
    auto sent = backend->lastRequest(GetParam().action);
    ASSERT_TRUE(sent);
    // The names are compared in the order sent. The agreement is checked on the form alone and has
    // no header here.
    EXPECT_EQ(headerNames(*sent),
              (std::vector<std::string>{"userId", "userPwd", GetParam().nameKey, "category", "info"}));
    EXPECT_EQ(sent->value(GetParam().nameKey), "翡翠新人");
    EXPECT_EQ(sent->value("category"), "玉石翡翠");
    EXPECT_EQ(sent->value("info"), "看料入门");
    EXPECT_EQ(topScreen(), host);
}

TEST_P(CreateChatroomTest, TheDescriptionTakesEditsThatLeaveAtMostSeventyUnits) {
    // The rule itself, by the text each edit leaves.
    const auto seventy = repeated("字", 70);
    const auto seventyOne = repeated("字", 71);
    const struct {
        const char* name;
        std::string text;
        ui::TextRange range;
        std::string replacement;
        bool allowed;
    } edits[] = {
        {"71st typed", seventy, {70, 0}, "a", false},
        {"paste passing 70 from the start", repeated("字", 60), {0, 0}, repeated("b", 11), false},
        {"paste that fits", repeated("字", 60), {10, 0}, repeated("b", 10), true},
        {"replacing a longer selection", seventy, {0, 5}, "ab", true},
        {"deleting at the end past 70", seventyOne, {70, 1}, "", true},
        {"deleting in the middle", seventy, {3, 1}, "", true},
        {"an emoji counts two units", repeated("字", 69), {69, 0}, "😀", false},
        {"a range past the end", "ab", {5, 3}, "c", true},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(CreateChatroomTableViewController::editKeepsLimit(e.text, e.range, e.replacement, 70),
                  e.allowed);
    }

    // Through the keyboard: typing stops at 70, the counter follows, a long paste is refused.
    auto info = form->infoText();
    ASSERT_TRUE(driver.tap(info));
    // Seventy-one characters are typed and the last is turned away, leaving the first seventy in
    // place.
    ASSERT_TRUE(driver.typeText(seventyOne));
    EXPECT_EQ(info->text(), seventy);
    EXPECT_EQ(form->infoCountText()->text(), "(70/70字)");
    ASSERT_TRUE(driver.clearText());
    EXPECT_EQ(form->infoCountText()->text(), "(0/70字)");
    ASSERT_TRUE(driver.typeText("开头"));
    // The caret goes to the start so that the paste lands before the two characters already there.
    // 69 and 2 make 71, and the paste is refused whole rather than cut to fit; 68 and 2 make
    // exactly 70 and it goes in.
    info->setSelectedRange({0, 0});
    info->insertText(repeated("b", 69));
    driver.settle();
    EXPECT_EQ(info->text(), "开头");
    info->insertText(repeated("b", 68));
    driver.settle();
    EXPECT_EQ(info->text(), repeated("b", 68) + "开头");
    EXPECT_EQ(form->infoCountText()->text(), "(70/70字)");
}

TEST_P(CreateChatroomTest, TheAgreementOpensBesideTheSitesPage) {
    ASSERT_TRUE(driver.tap(form->protocolBtn()));
    auto web = std::dynamic_pointer_cast<WebViewController>(topScreen());
    ASSERT_NE(web, nullptr);
    // The address is optional and is read through below, so an absent one has to stop the test
    // here.
    ASSERT_TRUE(web->url());
    // Compares from the last slash to the end, so anything after the page's name, such as a query,
    // would fail the test.
    EXPECT_EQ(web->url()->substr(web->url()->rfind('/')), "/services.html");
    EXPECT_NE(web->url()->find("/Pages/"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Forms, CreateChatroomTest, ::testing::Values(kRoomForm, kGroupForm),
                         [](const ::testing::TestParamInfo<CreationForm>& info) {
                             // The action is compared as a std::string because two char pointers
                             // would be compared by address. The result becomes the end of the
                             // test's name, "Room" or "Group".
                             return std::string(
                                 info.param.action == std::string("CreateVexaroRoom") ? "Room" : "Group");
                         });

}  // namespace
}  // namespace kqx::testing
