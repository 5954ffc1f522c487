/*
 * Drives the head view of a status row through its menu, its portrait and its sharing, and checks
 * what the user sees and what the backend receives. The fixture loads the view from its nib and
 * hosts it on a screen; openMenu gives it a fresh status and opens the menu, and the tests then
 * press an item by its title. The backend is scripted per action before the press, because the
 * answer decides which notice appears and whether the row goes. The last tests call the share text
 * functions directly to check how content is cut to fit beside the link.
 */
#include "Classes/Community/KQStatusHeadView.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Community/KQPersonalHomePageController.h"
#include "Classes/Community/KQStatusModel.h"
#include "Classes/Kit/request/KQHeaderValue.h"
#include "Classes/Kit/request/KQServiceURL.h"
#include "Classes/Kit/request/NSString+Des.h"
#include "Classes/Kit/request/NSString+DesUtilities.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Kit/widgets/ShareHelper.h"
#include "platform/base/Text.h"
#include "platform/kits/Share.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "tests/Classes/Community/CommunityViewsTesting.h"
#include "tests/support/ShareKitSetup.h"

namespace {

using kqx::testing::CommunityAnswer;

// The view's outlets are weak, which is why the tests lock them on each use; head and screen hold
// the view and its host for the whole test.
class KQStatusHeadViewTest : public kqx::testing::CommunityViewsTest {
  protected:
    // The base set-up comes first and the view is loaded only after the sign-in, so the row is
    // built for a signed-in seeker. A failed nib load is fatal in here, and googletest then skips
    // the test body, so no test dereferences a null head.
    void SetUp() override {
        CommunityViewsTest::SetUp();
        kqx::testing::shareKitAsLaunched();
        signInAsSeeker();
        head = std::static_pointer_cast<KQStatusHeadView>(ui::Nib::loadNibNamed(KQStatusHeadView::kNibName));
        ASSERT_NE(head, nullptr);
        screen = host(head);
    }
    // The share sheet belongs to a process-wide object, not to the fixture, so one left open would
    // still be presented when the next test starts.
    void TearDown() override {
        kits::Share::shared().dismissShareSheet();
        CommunityViewsTest::TearDown();
    }

    // Opens the menu of a status with the fields of extra; the sheet's titles without "取消".
    std::vector<std::string> openMenu(const nlohmann::json& extra, bool collected = false) {
        model = status(extra);
        model->isCollectedStatus = collected;
        // Records the id that the view reports for removal instead of removing anything, so a test
        // can tell "row taken out" from "row kept" by looking at deleted.
        model->deleteStatusBlock = [this](const std::string& id) { deleted.push_back(id); };
        // The model goes in only after its flag and its block are set, so the menu sees the
        // finished status whether the view reads it now or on the tap.
        head->setModel(model);
        // A missing button gives a marker title rather than an empty list: the status with
        // IsAttention "7" expects an empty list, and a failed tap must not pass for that.
        if (!tap("menuBtn")) return {"(no menu button)"};
        driver.settle();
        auto titles = driver.alertButtonTitles();
        std::erase(titles, "取消");
        return titles;
    }

    // Loaded once per test and given a new model by each openMenu, so the rounds of a table also
    // show that the view takes nothing over from the status before.
    std::shared_ptr<KQStatusHeadView> head;
    std::shared_ptr<ui::ViewController> screen;
    std::shared_ptr<KQStatusModel> model;
    // Grows with each removal reported; a test that loops over several items has to empty it
    // between rounds.
    std::vector<std::string> deleted;
};

}  // namespace

TEST_F(KQStatusHeadViewTest, FillsTheRowAndHidesTheLevelOnAHomePage) {
    model = status({});
    head->setModel(model);
    EXPECT_EQ(head->name.lock()->text(), "金辉珠宝");
    EXPECT_EQ(head->level.lock()->currentTitle(), "LV:03");
    EXPECT_FALSE(head->level.lock()->isHidden());
    EXPECT_EQ(head->levelName.lock()->text(), "等级：银牌");
    EXPECT_EQ(head->time.lock()->text(), "2026-12-14 10:30");
    // The same view gets a second model, so old values must be overwritten. An empty LevelName
    // leaves the label empty, without the "等级：" that precedes a real name, and isHomePage, set
    // before setModel, hides the level button.
    model = status({{"LevelName", ""}});
    model->isHomePage = true;
    head->setModel(model);
    EXPECT_TRUE(head->level.lock()->isHidden());
    EXPECT_EQ(head->levelName.lock()->text(), "");
}

// The viewer is decided before the status: a visitor gets only "分享" although IsAttention is "1",
// and a collected status gets "取消收藏" although it is "2". Otherwise "0" marks the seeker's own
// status and offers "删除", while "1" and "2" offer to follow or to unfollow. A value outside these,
// such as "7", offers nothing.
TEST_F(KQStatusHeadViewTest, TheMenuFitsTheViewerAndTheStatus) {
    struct Case {
        const char* name;
        bool visitor;
        bool collected;
        const char* attention;
        std::vector<std::string> titles;
    };
    const std::vector<Case> cases = {
        {"visitor", true, false, "1", {"分享"}},
        {"collected", false, true, "2", {"取消收藏", "分享", "举报"}},
        {"own", false, false, "0", {"收藏", "删除", "分享", "举报"}},
        {"not followed", false, false, "1", {"收藏", "屏蔽", "添加关注", "分享", "举报"}},
        {"followed", false, false, "2", {"收藏", "屏蔽", "取消关注", "分享", "举报"}},
        {"other", false, false, "7", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every round signs in again, because the visitor of the first case would otherwise stay
        // signed in for the cases after it.
        if (c.visitor)
            signInAsVisitor();
        else
            signInAsSeeker();
        nlohmann::json extra = {{"IsAttention", c.attention}};
        EXPECT_EQ(openMenu(extra, c.collected), c.titles);
        // The "7" case may leave no alert to close, so the cancel button is pressed only when one
        // is on top; an open alert would otherwise be found by the next round.
        if (driver.topmostAlertView()) driver.pressAlertButton("取消");
        driver.settle();
    }
}

// The header names differ in case between actions: collecting sends "DynamicId", deleting sends
// "dynamicId". Following and unfollowing share one action and differ only in AttentionType, "1" to
// follow and "0" to stop.
TEST_F(KQStatusHeadViewTest, EachItemSendsItsHeaders) {
    struct Case {
        const char* attention;
        const char* item;
        const char* action;
        std::vector<std::pair<std::string, std::string>> headers;
    };
    const std::vector<Case> cases = {
        {"1",
         "收藏",
         "CollectDynamic",
         {{"DynamicId", "9001"},
          {"DynamicType", "1"},
          {"SourceDynamicId", "9001"},
          {"FromMsg", "0"},
          {"FromUserIdlist", ""}}},
        {"0", "删除", "DelMyDynamic", {{"dynamicId", "9001"}, {"dynamicType", "1"}}},
        {"1", "屏蔽", "ShieldAttention", {{"ShieldType", "1"}, {"ShieldUserId", "561207"}}},
        {"1", "添加关注", "AddOrDelAttention", {{"AttentionId", "561207"}, {"AttentionType", "1"}}},
        {"2", "取消关注", "AddOrDelAttention", {{"AttentionId", "561207"}, {"AttentionType", "0"}}},
        {"1",
         "举报",
         "VexaroChatReport",
         {{"beReportedUserId", "-1"},
          {"reportFrom", "3"},
          {"groupOrRoomId", "9001"},
          {"reportInfo", "举报动态"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        // A report goes to another controller than the other items, so its answer has to be
        // scripted there.
        script(c.item == std::string("举报") ? "VexaroContacts" : kCommunity, c.action,
               CommunityAnswer::Accepted);
        openMenu({{"IsAttention", c.attention}});
        // Counted right before the press, because "添加关注" and "取消关注" send the same action: on the
        // second of them a wait for just one request would be met by the first one's, and
        // lastRequest would return the wrong headers.
        const size_t before = requestCount(c.action);
        ASSERT_TRUE(driver.pressAlertButton(c.item));
        ASSERT_TRUE(waitForRequest(c.action, before + 1));
        auto request = backend->lastRequest(c.action);
        EXPECT_EQ(request->userId, kSeekerId);
        // Compared as the raw header with the form that KQRequestForm gives the password, not with
        // the plain password.
        EXPECT_EQ(rawHeader(*request, "userPwd"), KQRequestForm::of(kPassword).value());
        for (const auto& [name, value] : c.headers)
            EXPECT_EQ(request->valueOr(name, "(absent)"), value) << name;
        // The answer must land before the next round replaces the model and scripts a new answer,
        // or it would arrive in the middle of that round.
        ASSERT_TRUE(allAnswersLanded());
    }
    EXPECT_EQ(backend->lastRequest("VexaroChatReport")->service, sandbox::Service::Contacts);
}

// Every item shows what the backend answered: its success on "1", the answer's message on a
// refusal, the no-network notice without network ("操作失败" for a report); only an accepted
// delete or cancelled collect removes the row.
TEST_F(KQStatusHeadViewTest, EachItemShowsWhatTheBackendAnswered) {
    struct Item {
        const char* item;
        const char* controller;
        const char* action;
        const char* attention;
        bool collected;
        // Also decides what an accepted answer must do: with a text the notice is awaited and
        // deleted stays empty, with nullptr deleted must hold exactly "9001".
        const char* success;  // nullptr: the row goes instead
        const char* noNetwork;
    };
    const std::vector<Item> items = {
        {"收藏", "CommunityContacts", "CollectDynamic", "1", false, "收藏成功",
         KQProgressHUD::kNotNetWorkText},
        {"取消收藏", "CommunityContacts", "DelCollectDynamic", "1", true, nullptr,
         KQProgressHUD::kNotNetWorkText},
        {"删除", "CommunityContacts", "DelMyDynamic", "0", false, nullptr, KQProgressHUD::kNotNetWorkText},
        {"屏蔽", "CommunityContacts", "ShieldAttention", "1", false, "已屏蔽",
         KQProgressHUD::kNotNetWorkText},
        {"添加关注", "CommunityContacts", "AddOrDelAttention", "1", false, "操作成功",
         KQProgressHUD::kNotNetWorkText},
        {"举报", "VexaroContacts", "VexaroChatReport", "1", false, "举报成功,我们将进行审核", "操作失败"},
    };
    for (const auto& item : items) {
        // Runs every item against every kind of answer. For "删除" an accepted answer reports
        // "9001", while a refusal or no network shows its notice and reports nothing.
        for (const auto& answer : kqx::testing::communityAnswers()) {
            SCOPED_TRACE(std::string(item.item) + ", " + answer.name);
            deleted.clear();
            script(item.controller, item.action, answer.answer);
            openMenu({{"IsAttention", item.attention}}, item.collected);
            ASSERT_TRUE(driver.pressAlertButton(item.item));
            ASSERT_TRUE(allAnswersLanded());
            const bool accepted = answer.answer == CommunityAnswer::Accepted;
            if (accepted && item.success) EXPECT_TRUE(waitForHud(item.success));
            if (answer.answer == CommunityAnswer::Refused) EXPECT_TRUE(waitForHud(kRefusal));
            if (answer.answer == CommunityAnswer::NoNetwork) EXPECT_TRUE(waitForHud(item.noNetwork));
            EXPECT_EQ(deleted, accepted && !item.success ? std::vector<std::string>{"9001"}
                                                         : std::vector<std::string>{});
            // IsAttention keeps its value even when following was accepted, so this status would
            // still offer "添加关注" afterwards.
            EXPECT_EQ(model->IsAttention, item.attention);
            // Two rounds can expect the same notice, for instance the no-network text, so the old
            // one is hidden and given time to go before the next wait could match it.
            KQProgressHUD::hideHUD();
            driver.settle(2);
        }
    }
}

TEST_F(KQStatusHeadViewTest, AVisitorSharesWithoutAnyRequestAndThePortraitAsksForALogin) {
    signInAsVisitor();
    openMenu({});
    // Cleared after the menu is open, so the empty request list below speaks only for the press on
    // "分享".
    backend->clearRequests();
    ASSERT_TRUE(driver.pressAlertButton("分享"));
    driver.settle();
    EXPECT_TRUE(kits::Share::shared().presentedSheet().has_value());
    EXPECT_TRUE(backend->requests().empty());
    kits::Share::shared().dismissShareSheet();
    ASSERT_TRUE(tap("icon"));
    driver.settle();
    EXPECT_EQ(driver.navigationController()->topViewController()->className(), "KQLoginViewController");
}

TEST_F(KQStatusHeadViewTest, ThePortraitOpensTheAuthorsHomePage) {
    head->setModel(status({}));
    ASSERT_TRUE(tap("icon"));
    driver.settle();
    auto home = std::dynamic_pointer_cast<KQPersonalHomePageController>(
        driver.navigationController()->topViewController());
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->homeID(), "561207");
}

// The link names the user and the status; the password's place holds the cipher of nothing.
TEST_F(KQStatusHeadViewTest, SharingHandsTheSheetTitleTextAndALinkWithoutThePassword) {
    openMenu({});
    ASSERT_TRUE(driver.pressAlertButton("分享"));
    driver.settle();
    const auto sheet = kits::Share::shared().presentedSheet();
    ASSERT_TRUE(sheet.has_value());
    ASSERT_FALSE(sheet->urls.empty());
    const std::string link = sheet->urls.begin()->second;
    const std::string prefix = KQHomeServiceURL() + "/Share/Dynamic/";
    // rfind with position 0 can match only at the very start, so this is a "starts with" check
    // that does not search the whole link.
    ASSERT_EQ(link.rfind(prefix, 0), 0u) << link;
    const auto segments = base::text::split(link.substr(prefix.size()), "/");
    ASSERT_EQ(segments.size(), 4u);
    // Turns a path segment back into what was enciphered: "a%2Bb@c%3D" becomes "a+b/c=" and is
    // then deciphered. "/" has to be replaced in the link because the split above relies on it as
    // the separator.
    const auto plain = [](std::string segment) {
        // replaceURLCode's "/" -> "@" and escapes, undone.
        for (auto [from, to] : {std::pair{"%2B", "+"}, {"%3D", "="}, {"@", "/"}}) {
            // Replaces until none is left; this ends because no replacement contains the text it
            // replaces.
            for (size_t at; (at = segment.find(from)) != std::string::npos;)
                segment.replace(at, std::string(from).size(), to);
        }
        return Des::decryp(segment);
    };
    EXPECT_EQ(plain(segments[0]), kSeekerId);
    EXPECT_EQ(plain(segments[1]), "");
    EXPECT_EQ(plain(segments[2]), "9001");
    EXPECT_EQ(plain(segments[3]), "9001");
    EXPECT_EQ(sheet->text, model->DynamicConyent + KQStatusHeadView::kShareMark + link);
    EXPECT_EQ(sheet->titles.at(kits::ShareTarget::QQ), "分享 金辉珠宝 的宽桥轩动态");
}

// With a link of L units the text budget is 140 − ⌈L/2 + 7⌉: a content of the budget goes
// whole, one longer is cut to the budget less one and "…", and a character that the cut would
// halve (an emoji's surrogate pair) is left out whole.
TEST_F(KQStatusHeadViewTest, SharingCutsTheContentToTheBudgetAtWholeCharacters) {
    // For 150 units the budget is 140 − ⌈75 + 7⌉ = 58. "金" is one UTF-16 unit, so 58 of them fit
    // whole and 59 become 57 and "…". In the emoji case the cut at 57 falls between the emoji's
    // units 56 and 57, so 56 characters and "…" remain.
    const std::string link150(150, 'a');
    const std::string mark = KQStatusHeadView::kShareMark;
    const std::string han = "金";
    auto repeat = [](const std::string& piece, int times) {
        std::string text;
        for (int i = 0; i < times; ++i) text += piece;
        return text;
    };
    struct Case {
        const char* name;
        std::string content;
        std::string shared;
    };
    const std::vector<Case> cases = {
        {"58 whole", repeat(han, 58), repeat(han, 58)},
        {"59 cut", repeat(han, 59), repeat(han, 57) + "…"},
        {"emoji across the cut", repeat(han, 56) + "😀" + repeat(han, 5), repeat(han, 56) + "…"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShareHelper::fittedContent(c.content, mark, link150), c.shared);
    }
    // A link so long that no content fits: title and link go without it.
    EXPECT_EQ(ShareHelper::fittedContent(repeat(han, 3), mark, std::string(270, 'a')), "");
    // The status's own link: its budget holds the same way.
    auto shared = status({{"DynamicConyent", repeat(han, 200)}});
    const auto texts = KQStatusHeadView::shareTexts(*shared, kSeekerId);
    const long budget = 140 - long(std::ceil(double(base::text::utf16Length(texts.url)) / 2 + 7));
    // The expected text repeats a character budget − 1 times, which needs a budget of at least two
    // to leave something to compare.
    ASSERT_GT(budget, 1);
    EXPECT_EQ(texts.text, repeat(han, int(budget - 1)) + "…" + mark + texts.url);
}
