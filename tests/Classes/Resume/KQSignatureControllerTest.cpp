/*
 * Runs the signature editor against the test backend with a seeker signed in and the editor pushed
 * over a blank root screen. The saving tests set a text, call save and then compare three places:
 * the requests the backend recorded, the screen on top of the navigation stack and the signature
 * in the stored account. A save that went through shows as the root being on top again; a refused
 * or lost one leaves the editor there with its text. The root is set by open, so waitForPop has a
 * meaning only after it.
 */
#include "Classes/Resume/KQSignatureController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Classes/Kit/forms/PlaceholderTextView.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/NSString+Des.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/net/HttpEngine.h"
#include "platform/ui/NavigationController.h"
#include "sandbox/BackendServer.h"
#include "tests/support/AccountScreensFixture.h"

namespace {

constexpr const char* kSignatureAction = "UpdateUserSignature";

class KQSignatureControllerTest : public kqx::testing::AccountScreensTest {
  protected:
    void SetUp() override {
        AccountScreensTest::SetUp();
        signInAsSeeker();
    }
    void TearDown() override {
        // Transfers still running are waited out before the base class tears down, so that no
        // answer comes in while the fixture is being taken apart.
        ASSERT_TRUE(waitFor([] { return net::HttpEngine::shared().transfersUnderWay() == 0; }));
        AccountScreensTest::TearDown();
    }

    // What either centre does: creates the editor plainly and pushes it.
    std::shared_ptr<KQSignatureController> open() {
        // Each call shows a fresh root, so a test may call this repeatedly and waitForPop compares
        // with the latest one.
        root = show(std::make_shared<ui::ViewController>());
        return push(std::make_shared<KQSignatureController>());
    }
    static void storeSignature(const std::string& signature) {
        auto account = KQAccountTool::account();
        account->Signature = signature;
        KQAccountTool::saveAccount(*account);
    }
    // The fallback tells an account without a signature from one whose signature was saved as
    // empty.
    static std::string storedSignature() { return KQAccountTool::account()->Signature.value_or("<none>"); }
    bool waitForPop() {
        return waitFor([&] {
            driver.settle(0.1);
            return driver.navigationController()->topViewController() == root;
        });
    }

    std::shared_ptr<ui::ViewController> root;
};

// The limit is 30 UTF-16 units. 28 letters and the emoji make 28 + 2 = 30 and go; 29 letters and
// the emoji make 31 and are refused. A break adds one: 14 + 1 + 15 = 30 goes, 15 + 1 + 15 = 31
// does not. Thirty Chinese characters take 90 bytes in UTF-8, so counting bytes would wrongly
// refuse them.
TEST_F(KQSignatureControllerTest, ThirtyUnitsGoAndThirtyOneAreRefusedCountingEmojiAsTwoAndBreaksAsOne) {
    struct Case {
        const char* what;
        std::string text;
        bool sent;
    };
    const std::string emoji = "\xF0\x9F\x92\x8E";  // a gem, two UTF-16 units
    const Case cases[] = {
        {"30 letters", std::string(30, 'a'), true},
        {"31 letters", std::string(31, 'a'), false},
        {"28 letters and an emoji", std::string(28, 'a') + emoji, true},
        {"29 letters and an emoji", std::string(29, 'a') + emoji, false},
        {"29 letters and a break", std::string(14, 'a') + "\n" + std::string(15, 'a'), true},
        {"30 letters and a break", std::string(15, 'a') + "\n" + std::string(15, 'a'), false},
        {"30 Chinese characters", [] { std::string s; for (int i = 0; i < 30; ++i) s += "钻"; return s; }(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The count of requests below is per case, so those of the case before must go first.
        backend->clearRequests();
        auto editor = open();
        editor->textView()->setText(c.text);
        editor->save();
        if (c.sent) {
            ASSERT_TRUE(waitForPop());
            EXPECT_EQ(requestCount(kSignatureAction), 1u);
            EXPECT_EQ(storedSignature(), c.text);
        } else {
            EXPECT_TRUE(hudShows("最多输入30个字"));
            // Leaves time for a request or a pop that comes late; without it the two checks below
            // could pass too early.
            driver.settle(1);
            EXPECT_EQ(requestCount(kSignatureAction), 0u);
            EXPECT_EQ(driver.navigationController()->topViewController(), editor);
            EXPECT_EQ(editor->textView()->text(), c.text);
        }
        driver.settle(2);
    }
}

TEST_F(KQSignatureControllerTest, TheServiceGetsOneLineAndTheAccountKeepsTheBreaks) {
    auto editor = open();
    // Holds both kinds of break, CR LF and a lone LF, one of them at the very end. All of them are
    // missing from the text sent and kept in the text stored.
    editor->textView()->setText("诚信为本\r\n精益求精\n");
    // A second press while the first save runs sends nothing more.
    editor->save();
    editor->save();
    ASSERT_TRUE(waitForPop());
    EXPECT_EQ(requestCount(kSignatureAction), 1u);
    auto request = backend->lastRequest(kSignatureAction);
    ASSERT_TRUE(request);
    std::vector<std::string> names;
    // Keeps the names in the order they were sent, so the comparison fixes the order of the fields
    // as well as their set.
    for (const auto& [name, value] : request->rawHeaders)
        if (request->has(name)) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"userId", "userPwd", "Signature"}));
    EXPECT_EQ(*rawHeader(*request, "Signature"), Des::encryp("诚信为本精益求精"));
    EXPECT_EQ(storedSignature(), "诚信为本\r\n精益求精\n");
}

TEST_F(KQSignatureControllerTest, TheEditorOpensOnTheStoredSignatureOrThePlaceholder) {
    auto editor = open();
    EXPECT_EQ(editor->title(), "修改个性签名");
    EXPECT_EQ(editor->textView()->text(), "");
    EXPECT_EQ(editor->textView()->placeholder(), "请输入个性签名(最多30个字)");
    EXPECT_TRUE(editor->textView()->isFirstResponder());

    storeSignature("以诚待人");
    editor = open();
    EXPECT_EQ(editor->textView()->text(), "以诚待人");
}

TEST_F(KQSignatureControllerTest, ClearingTheSignatureSendsTheEmptyTextAndStoresIt) {
    storeSignature("以诚待人");
    auto editor = open();
    editor->textView()->setText("");
    editor->save();
    ASSERT_TRUE(waitForPop());
    EXPECT_EQ(*rawHeader(*backend->lastRequest(kSignatureAction), "Signature"), Des::encryp(""));
    EXPECT_EQ(storedSignature(), "");
}

// Regression: the editor used to close on any answer, a refusal looking like a save.
TEST_F(KQSignatureControllerTest, ARefusedOrLostSaveKeepsTheEditorTheTextAndTheStoredSignature) {
    struct Case {
        const char* answer;
        std::string shown;
    };
    // The silent refusal carries no message, so the editor falls back on the general network text.
    // The offline case shows a view instead of a HUD message, which is why its expected text is
    // left empty and not used.
    for (const Case& c : {Case{"refuse", "签名含有敏感词"}, Case{"refuse-silently", KQProgressHUD::kNotNetWorkText},
                          Case{"offline", ""}}) {
        SCOPED_TRACE(c.answer);
        storeSignature("以诚待人");
        const std::string answer = c.answer;
        if (answer == "refuse") refuse("MemberContacts", kSignatureAction, "签名含有敏感词");
        if (answer == "refuse-silently") refuse("MemberContacts", kSignatureAction, "");
        if (answer == "offline") failToAnswer("MemberContacts", kSignatureAction);
        auto editor = open();
        editor->textView()->setText("新的签名");
        editor->save();
        if (answer == "offline")
            ASSERT_TRUE(waitFor([&] { return driver.findByClassName("NoNetWorkView", true) != nullptr; }));
        else
            ASSERT_TRUE(waitForHud(c.shown));
        // An editor that closed after its message would do so in this time, so the checks that
        // follow see where it ended up.
        driver.settle(2);
        EXPECT_EQ(driver.navigationController()->topViewController(), editor);
        EXPECT_EQ(editor->textView()->text(), "新的签名");
        EXPECT_EQ(storedSignature(), "以诚待人");
    }
}

}  // namespace
