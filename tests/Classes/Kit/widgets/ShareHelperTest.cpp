/*
 * Tests what a share sheet is filled with: texts given by the caller, the app's text cut to a
 * length budget, or texts fetched from the backend first. The fixture signs in an account, shows a
 * plain screen and keeps the share kit at hand, from which the tests read the open sheet and the
 * shares sent. Where the backend is asked, serveShareTexts must run before the helper is called. A
 * refused or failed request ends in a HUD message instead of a sheet.
 */
#include "Classes/Kit/widgets/ShareHelper.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/NSString+Des.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/base/Text.h"
#include "platform/kits/Share.h"
#include "platform/kits/ShareSheetView.h"
#include "sandbox/DemoBackend.h"
#include "tests/Classes/Kit/TextTesting.h"
#include "tests/support/AccountScreensFixture.h"
#include "tests/support/ShareKitSetup.h"

namespace {

using kits::Share;
using kits::ShareSheetView;
using kits::ShareTarget;

class ShareHelperTest : public kqx::testing::AccountScreensTest {
  protected:
    void SetUp() override {
        AccountScreensTest::SetUp();
        // The request for the app's texts carries the stored account's id and password; one case
        // below takes the account away.
        storeSeekerAccount();
        screen = show(std::make_shared<ui::ViewController>());
    }

    // The demo backend again, now with the app's share texts beside its accounts.
    void serveShareTexts(const nlohmann::json& texts) {
        const std::string folder = kqx::testing::sandboxHome() + "/backend";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // load() reads it.
        std::ofstream(folder + "/share.json") << texts.dump();
        sandbox::DemoBackend demo(folder);
        ASSERT_TRUE(demo.load());
        demo.install(*backend);
    }

    // The text the sheet shares and the detail title the WeChat moments show.
    std::pair<std::string, std::string> sheetTexts() {
        auto sheet = share.presentedSheet();
        // With no sheet open both texts come back empty, so a comparison fails instead of the test
        // crashing.
        if (!sheet) return {};
        return {sheet->text, sheet->titles[ShareTarget::WechatTimeline]};
    }

    Share& share = kqx::testing::shareKitAsLaunched();
    std::shared_ptr<ui::ViewController> screen;
};

TEST_F(ShareHelperTest, EachTargetSharesItsOwnTitleAndLink) {
    // No value means that the target gets no such field at all: Weibo has neither title nor link,
    // and e-mail has no link. The two WeChat targets besides the session take the detail title.
    struct Case {
        ShareTarget target;
        std::optional<std::string> title;
        std::optional<std::string> url;
    } cases[] = {
        {ShareTarget::Weibo, std::nullopt, std::nullopt},
        {ShareTarget::QQ, "职位标题", "http://x.example/p/1"},
        {ShareTarget::Qzone, "职位标题", "http://x.example/p/1"},
        {ShareTarget::WechatSession, "职位标题", "http://x.example/p/1"},
        {ShareTarget::WechatTimeline, "【详情】职位标题", "http://x.example/p/1"},
        {ShareTarget::WechatFavorite, "【详情】职位标题", "http://x.example/p/1"},
        {ShareTarget::Email, "职位标题", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(kits::shareTargetName(c.target));
        ShareHelper::shareWithViewController(screen, "职位标题", "【详情】职位标题", "快来看看这个职位",
                                             "http://x.example/p/1");
        // The sheet is given time to appear before its text is looked up and tapped.
        driver.settle();
        ASSERT_TRUE(driver.hasText(ShareSheetView::kTitle));
        EXPECT_EQ(share.presentedSheet()->targets, kits::allShareTargets());
        ASSERT_TRUE(driver.tapText(ShareSheetView::displayName(c.target)));
        driver.settle();
        // Taking back() of an empty list would be undefined, hence the stop here.
        ASSERT_FALSE(share.sentShares().empty());
        const kits::ShareResult sent = share.sentShares().back();
        EXPECT_TRUE(sent.ok);
        EXPECT_EQ(sent.target, c.target);
        EXPECT_EQ(sent.title, c.title);
        EXPECT_EQ(sent.url, c.url);
        EXPECT_EQ(sent.text, "快来看看这个职位");
        EXPECT_EQ(sent.image, "icon");
        EXPECT_FALSE(driver.hasText(ShareSheetView::kTitle));
    }
    // One share for each case shows that no tap was sent twice.
    EXPECT_EQ(share.sentShares().size(), std::size(cases));
}

TEST_F(ShareHelperTest, WithoutADetailTitleTheTextStandsInForIt) {
    ShareHelper::shareWithViewController(screen, "标题", "分享的话", "http://x.example");
    EXPECT_EQ(sheetTexts(), (std::pair<std::string, std::string>{"分享的话", "分享的话"}));
    EXPECT_EQ(share.presentedSheet()->titles[ShareTarget::QQ], "标题");
}

// The content may have 140 - ⌈link / 2 + bracketed title⌉ UTF-16 units. Longer content is cut to
// one unit less, so that the ellipsis still fits: with a budget of 115, 120 units become 114 and
// "…".
TEST_F(ShareHelperTest, TheAppsShareTextKeepsWithinItsBudget) {
    const std::string link40 = "http://kqx.example/" + std::string(21, 'a');  // 40 units
    // Half of 41 is 20.5, and rounding up the sum costs the content a whole unit.
    const std::string link41 = link40 + "b";
    // With brackets this is 132 units and half the link is 20, so the budget is 140 - 152 = -12.
    const std::string longTitle = std::string(130, 't');
    const std::string title117 = std::string(117, 't');  // "【" + 117 + "】" = 119 units
    struct Case {
        const char* name;
        std::string title, content, url;
        std::string expectedContent;
    } cases[] = {
        // "【好工作】" is 5 units: 140 − ⌈20 + 5⌉ = 115.
        {"115 units stay whole", "好工作", repeated("字", 115), link40, repeated("字", 115)},
        {"120 units become 114 and an ellipsis", "好工作", repeated("字", 120), link40,
         repeated("字", 114) + "…"},
        // 140 − ⌈20.5 + 5⌉ = 114
        {"a link of 41 units leaves 114", "好工作", repeated("字", 120), link41, repeated("字", 113) + "…"},
        {"114 units with a link of 41 stay", "好工作", repeated("字", 114), link41, repeated("字", 114)},
        // The cut at 114 units falls inside the emoji at units 113 and 114: it goes whole.
        {"an emoji across the cut is left out whole", "好工作",
         repeated("字", 113) + "😀" + repeated("字", 10), link40, repeated("字", 113) + "…"},
        {"an emoji before the cut stays", "好工作", repeated("字", 112) + "😀" + repeated("字", 10), link40,
         repeated("字", 112) + "😀" + "…"},
        {"nothing to cut", "好工作", "", link40, ""},
        // 140 − ⌈20 + 119⌉ = 1: no unit left before the ellipsis.
        {"a budget of 1", title117, "ab", link40, "…"},
        {"a budget below 1 shares without content", longTitle, "短", link40, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShareHelper::shareAppWithViewController(screen, c.title, c.content, c.url);
        const std::string titleMark = "【" + c.title + "】";
        // Content, bracketed title and link follow each other without separators; the moments'
        // title repeats the bracketed title in front of the whole.
        const std::string text = c.expectedContent + titleMark + c.url;
        EXPECT_EQ(sheetTexts(), (std::pair<std::string, std::string>{text, titleMark + text}));
        // Half an emoji left by the cut would make the text invalid UTF-8.
        EXPECT_TRUE(base::text::isValidUtf8(sheetTexts().first));
        // Apart from the shared text, title and link are passed on without brackets or cuts.
        EXPECT_EQ(share.presentedSheet()->titles[ShareTarget::QQ], c.title);
        EXPECT_EQ(share.presentedSheet()->urls[ShareTarget::QQ], c.url);
    }
}

TEST_F(ShareHelperTest, SharingTheAppAsksTheBackendForItsTexts) {
    serveShareTexts(
        {{"title", "宽桥轩"}, {"content", "珠宝行业的招聘平台"}, {"url", "http://kqx.example/app"}});
    // Without texts of its own, this call has to fetch them, so it returns before any sheet is
    // open.
    ShareHelper::shareAppWithViewController(screen);
    EXPECT_TRUE(driver.hasText(ShareHelper::kPreparing));
    ASSERT_TRUE(waitFor([&] { return share.presentedSheetView() != nullptr; }));
    EXPECT_FALSE(driver.hasText(ShareHelper::kPreparing));
    EXPECT_EQ(sheetTexts().first, "珠宝行业的招聘平台【宽桥轩】http://kqx.example/app");
    EXPECT_EQ(share.presentedSheet()->image, "icon");

    auto request = backend->lastRequest("ShareKQXAPP");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->controller, "MemberContacts");
    EXPECT_EQ(request->service, sandbox::Service::Center);
    EXPECT_EQ(request->userId, kSeekerId);
    // The password travels encrypted; encrypting the same constant again must give the same text
    // for this to match.
    EXPECT_EQ(rawHeader(*request, "userPwd"), Des::encryp(kPassword));
    // The order of the two headers counts as well, so they are collected as they arrived.
    std::vector<std::string> order;
    for (const auto& [name, value] : request->rawHeaders)
        if (name == "userId" || name == "userPwd") order.push_back(name);
    EXPECT_EQ(order, (std::vector<std::string>{"userId", "userPwd"}));
}

TEST_F(ShareHelperTest, ARefusedOrFailedAnswerOpensNoSheet) {
    // The message depends on where it fails: a refusal shows the backend's own words, an HTTP 500
    // the general network text.
    struct Case {
        const char* name;
        std::function<void()> script;
        std::string hud;
    } cases[] = {
        {"refused",
         [&] {
             backend->handle("MemberContacts", "ShareKQXAPP", [](const sandbox::BackendRequest&) {
                 return sandbox::envelope("0", "分享暂不可用");
             });
         },
         "分享暂不可用"},
        {"signed in no more", [&] { KQAccountTool::removeAccount(); }, "用户验证失败"},
        {"failed",
         [&] {
             backend->handleRaw("MemberContacts", "ShareKQXAPP", [](const sandbox::BackendRequest&) {
                 return sandbox::RawAnswer{500, "", "text/plain"};
             });
         },
         KQProgressHUD::kNotNetWorkText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        serveShareTexts({{"title", "宽桥轩"}, {"content", "c"}, {"url", "http://kqx.example/app"}});
        // The script runs after the demo backend is installed, because it has to override that
        // backend's answer.
        c.script();
        ShareHelper::shareAppWithViewController(screen);
        // The HUD is awaited first: before the answer came, the checks for an absent sheet would
        // prove nothing.
        ASSERT_TRUE(waitForHud(c.hud));
        EXPECT_FALSE(driver.hasText(ShareHelper::kPreparing));
        EXPECT_FALSE(share.presentedSheet().has_value());
        EXPECT_EQ(share.presentedSheetView(), nullptr);
        EXPECT_FALSE(driver.hasText(ShareSheetView::kTitle));
        // Time passes between the cases so that one message is not taken for the next one's.
        driver.settle(2);
    }
}

}  // namespace
