// The saves that write what the backend took back into the stored account: the signature, the
// personal information, the company introduction, the password change and the phone and e-mail
// bindings. Each writes into the account as it is stored when its answer comes, and only while
// that is the account the save was made for.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>

#include "Classes/Company/KQCompanyIntroController.h"
#include "Classes/Foundation/KQBindingEmailViewController.h"
#include "Classes/Foundation/KQBindingPhoneViewController.h"
#include "Classes/Foundation/KQChangePasswdController.h"
#include "Classes/Kit/forms/PlaceholderTextView.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/NSString+Des.h"
#include "Classes/Kit/widgets/KQPhotoChooser.h"
#include "Classes/Resume/KQPersonalInfoController.h"
#include "Classes/Resume/KQSignatureController.h"
#include "platform/base/Files.h"
#include "platform/ui/Image.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextField.h"
#include "sandbox/BackendServer.h"
#include "tests/Classes/Resume/PersonalInfoTesting.h"
#include "tests/support/AccountScreensFixture.h"

namespace {

constexpr const char* kWriteBackNewPhone = "13700137000";
constexpr const char* kWriteBackNewEmail = "new@example.com";
constexpr const char* kWriteBackCompanyName = "金辉珠宝集团";
constexpr const char* kWriteBackSignature = "以诚待人";

// The personal information the form loads, with every field its checks need.
nlohmann::json writeBackPersonalRecord() {
    auto record = personalInfoRecord();
    record["SelfIntroduction"] = "";
    record["IsSecrecy"] = false;
    return record;
}

class KQAccountWriteBacksTest : public kqx::testing::AccountScreensTest {
  protected:
    // One save: who is signed in, the action it sends, how the screen is opened and the save
    // started, and what the accepted answer changes in the account.
    struct Save {
        const char* name;
        const char* userType;
        const char* action;
        std::function<void(KQAccountWriteBacksTest&)> start;
        std::function<void(const KQAccount&)> expectChanged;
        // The screen keeps its own one-save-at-a-time rule: a second start sends nothing.
        bool startsAgain = false;
        // What the user does after the answer: the company form's success alert is answered.
        bool answersTheSavedAlert = false;
    };

    void SetUp() override {
        AccountScreensTest::SetUp();
        KQPersonalInfoController::registerScenes();
        KQCompanyIntroController::registerScenes();
        KQChangePasswdController::registerScene();
        for (const char* action : {"UpdateUserSignature", "UpdatePersonalInfo", "UpdateCompanyIntroduction",
                                   "UpdateRegisPhone", "UpdateUserEmail"})
            backend->handle("MemberContacts", action, [](const sandbox::BackendRequest&) {
                return sandbox::envelope("1", "保存成功");
            });
        // Taken without changing the backend's password, so that a logo upload meanwhile still
        // goes through with the password it was signed in with.
        backend->handle("LoginContacts", "ResetPassword",
                        [](const sandbox::BackendRequest&) { return sandbox::envelope("1"); });
        backend->handle("MemberContacts", "GetUserInfo", [](const sandbox::BackendRequest&) {
            return sandbox::envelope("1", "", nlohmann::json::array({writeBackPersonalRecord()}));
        });
    }
    void TearDown() override {
        backend->releaseHeld();
        EXPECT_TRUE(allAnswersLanded());
        AccountScreensTest::TearDown();
    }

    template <class Screen>
    std::shared_ptr<Screen> pushOverRoot(std::shared_ptr<Screen> screen) {
        show(std::make_shared<ui::ViewController>());
        push(screen);
        EXPECT_TRUE(allAnswersLanded());
        return screen;
    }
    template <class Screen>
    std::shared_ptr<Screen> scene(const char* storyboard, const char* identifier) {
        auto board = ui::Storyboard::storyboardWithName(storyboard);
        auto screen = std::dynamic_pointer_cast<Screen>(
            board ? board->instantiateViewControllerWithIdentifier(identifier) : nullptr);
        EXPECT_NE(screen, nullptr);
        return screen;
    }

    static std::vector<Save> saves() {
        return {
            {"signature", "0", "UpdateUserSignature",
             [](KQAccountWriteBacksTest& test) {
                 auto editor = test.pushOverRoot(std::make_shared<KQSignatureController>());
                 editor->textView()->setText(kWriteBackSignature);
                 editor->save();
             },
             [](const KQAccount& account) { EXPECT_EQ(account.Signature, kWriteBackSignature); }, true},
            {"personal information", "0", "UpdatePersonalInfo",
             [](KQAccountWriteBacksTest& test) {
                 test.pushOverRoot(test.scene<KQPersonalInfoController>(KQPersonalInfoController::kStoryboard,
                                                                        KQPersonalInfoController::kScene))
                     ->save();
             },
             [](const KQAccount& account) {
                 EXPECT_EQ(account.LoginName, "林晓");
                 EXPECT_EQ(account.Phone, "13912345678");
             },
             true},
            {"company introduction", "1", "UpdateCompanyIntroduction",
             [](KQAccountWriteBacksTest& test) {
                 auto intro = test.pushOverRoot(test.scene<KQCompanyIntroController>(
                     KQCompanyIntroController::kStoryboard, KQCompanyIntroController::kScene));
                 intro->name()->setText(kWriteBackCompanyName);
                 intro->save();
             },
             [](const KQAccount& account) {
                 EXPECT_EQ(account.CompanyName, kWriteBackCompanyName);
                 EXPECT_EQ(account.LoginName, kWriteBackCompanyName);
             },
             true, true},
            {"phone binding", "0", "UpdateRegisPhone",
             [](KQAccountWriteBacksTest& test) {
                 test.pushOverRoot(std::make_shared<KQBindingPhoneViewController>());
                 test.type("pwd", kPassword);
                 test.type("bindPhone", kWriteBackNewPhone);
                 test.type("secutityCode", "123456");
                 ASSERT_TRUE(test.tap("binding"));
             },
             [](const KQAccount& account) { EXPECT_EQ(account.Phone, kWriteBackNewPhone); }},
            {"e-mail binding", "0", "UpdateUserEmail",
             [](KQAccountWriteBacksTest& test) {
                 test.pushOverRoot(std::make_shared<KQBindingEmailViewController>());
                 test.type("pwd", kPassword);
                 test.type("email", kWriteBackNewEmail);
                 ASSERT_TRUE(test.tap("ok"));
             },
             [](const KQAccount& account) {
                 EXPECT_EQ(account.Email, kWriteBackNewEmail);
                 EXPECT_EQ(account.EmailState, "0");
             }},
            // Last: its alert leads to a sign-out, so it is left up.
            {"password change", "0", "ResetPassword",
             [](KQAccountWriteBacksTest& test) {
                 test.pushOverRoot(
                     test.scene<KQChangePasswdController>("Settings", "KQChangePasswdController"));
                 test.type("orginPasswd", kPassword);
                 test.type("passwd1", "abc789");
                 test.type("passwd2", "abc789");
                 ASSERT_TRUE(test.tap("chage"));
             },
             [](const KQAccount& account) { EXPECT_EQ(account.passwd, Des::encryp("abc789")); }},
        };
    }

    // Starts the save with its answer held at the backend until the returned call.
    void startHeld(const Save& save) {
        signIn(save.userType == std::string("1") ? kCompanyId : kSeekerId, save.userType);
        backend->clearRequests();
        const std::string action = save.action;
        backend->holdAnswers(
            [action](const sandbox::BackendRequest& request) { return request.action == action; });
        save.start(*this);
        ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
    }
    void releaseAndLand() {
        backend->releaseHeld();
        ASSERT_TRUE(allAnswersLanded());
    }
    // The screen on top saves again, as a second tap on its "保存" does.
    void saveAgain() {
        auto screen = driver.navigationController()->topViewController();
        if (auto editor = std::dynamic_pointer_cast<KQSignatureController>(screen)) return editor->save();
        if (auto form = std::dynamic_pointer_cast<KQPersonalInfoController>(screen)) return form->save();
        if (auto intro = std::dynamic_pointer_cast<KQCompanyIntroController>(screen)) return intro->save();
        ADD_FAILURE() << "no save on " << (screen ? screen->className() : "no screen");
    }
    void finish(const Save& save) {
        if (!save.answersTheSavedAlert) return;
        ASSERT_TRUE(waitForAlert(KQCompanyIntroController::kSavedText));
        ASSERT_TRUE(driver.pressAlertButton("好的"));
        driver.settle();
    }

    // A logo uploaded through the portrait upload, as the company centre does; its answer
    // lands before the call returns. The stored address.
    std::string uploadLogo() {
        std::string stored;
        KQPortraitUpload::savePortrait(*driver.navigationController()->topViewController(),
                                       ui::Image::withColor(ui::Color::rgb255(20, 90, 200), {300, 300}),
                                       KQPhotoChooser::portraitFileName(),
                                       [&stored](const std::string& path) { stored = path; });
        EXPECT_TRUE(waitFor([&] { return !stored.empty(); }));
        return stored;
    }
};

TEST_F(KQAccountWriteBacksTest, AnAnswerAfterASignOutBringsNoAccountBack) {
    for (const auto& save : saves()) {
        SCOPED_TRACE(save.name);
        startHeld(save);
        if (save.startsAgain) {
            // One save at a time: a second one while the first runs sends nothing.
            saveAgain();
            driver.settle();
            EXPECT_EQ(requestCount(save.action), 1u);
        }
        KQAccountTool::removeAccount();
        releaseAndLand();
        EXPECT_EQ(KQAccountTool::account(), nullptr);
        EXPECT_FALSE(base::files::exists(KQAccountTool::accountPath()));
        EXPECT_EQ(requestCount(save.action), 1u);
        finish(save);
    }
}

TEST_F(KQAccountWriteBacksTest, AnAnswerKeepsWhatWasStoredWhileItRanAndAddsItsChange) {
    for (const auto& save : saves()) {
        SCOPED_TRACE(save.name);
        startHeld(save);
        const std::string logo = uploadLogo();
        ASSERT_FALSE(logo.empty());
        releaseAndLand();
        auto account = KQAccountTool::account();
        ASSERT_NE(account, nullptr);
        EXPECT_EQ(account->HeadPortraitPath, logo);
        save.expectChanged(*account);
        finish(save);
    }
}

TEST_F(KQAccountWriteBacksTest, AfterARefusalOrAFailureTheSameSaveGoesOutAgain) {
    struct Ending {
        const char* name;
        bool transport;
    };
    for (const auto& save : saves()) {
        if (!save.startsAgain) continue;
        for (const Ending& ending : {Ending{"refused", false}, Ending{"no answer", true}}) {
            SCOPED_TRACE(std::string(save.name) + ", " + ending.name);
            signIn(save.userType == std::string("1") ? kCompanyId : kSeekerId, save.userType);
            if (ending.transport)
                failToAnswer("MemberContacts", save.action);
            else
                refuse("MemberContacts", save.action, "资料审核中，暂不能修改");
            const size_t before = requestCount(save.action);
            save.start(*this);
            ASSERT_TRUE(waitForRequest(save.action, before + 1));
            ASSERT_TRUE(allAnswersLanded());
            // The same screen saves again; its answer lands this time.
            backend->handle("MemberContacts", save.action, [](const sandbox::BackendRequest&) {
                return sandbox::envelope("1", "保存成功");
            });
            saveAgain();
            EXPECT_TRUE(waitForRequest(save.action, before + 2));
            ASSERT_TRUE(allAnswersLanded());
            auto account = KQAccountTool::account();
            ASSERT_NE(account, nullptr);
            save.expectChanged(*account);
            finish(save);
        }
    }
}

}  // namespace
