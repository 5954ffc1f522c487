/*
 * Opens a job detail screen on a prepared record, taps through it in a simulated interface and
 * checks what it shows and what it sends. A fixture signs in an account and pushes the screen. A
 * test may first change the account, the record or the sandbox backend's answers, since these must
 * be in place before the screen opens or a button is tapped. Requests are counted by action name,
 * and checks that depend on late answers first wait for the shared HTTP engine to run idle.
 * Several tests walk a table of cases and open a new screen for each row.
 */
#include "Classes/Jobs/KQSearchResultDetailController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Foundation/KQShowLocationViewController.h"
#include "Classes/Jobs/KQCompanyInfo.h"
#include "Classes/Jobs/KQFuliView.h"
#include "Classes/Jobs/KQPositionInfo.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/models/KQSearResultModel.h"
#include "Classes/Kit/request/KQServiceURL.h"
#include "Classes/Kit/request/NSString+Des.h"
#include "Classes/Kit/request/NSString+DesUtilities.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/base/Text.h"
#include "platform/kits/Share.h"
#include "platform/net/HttpEngine.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "sandbox/BackendServer.h"
#include "tests/support/AccountScreensFixture.h"
#include "tests/support/ShareKitSetup.h"

namespace {

using Text = std::optional<std::string>;

// A favourite as the list hands it over: a demo position of the demo company.
std::shared_ptr<KQSearResultModel> record() {
    // The two ids differ on purpose, so the request checks can tell a position id from a company
    // id. Tests that need another value overwrite the field before opening the screen.
    auto item = std::make_shared<KQSearResultModel>();
    item->ID = "810004";
    item->FromCompanyId = "561207";
    item->PostName = "起版师";
    item->CompanyName = "深圳金辉珠宝有限公司";
    item->Payroll = "6000-9000元/月";
    item->JobType = "全职";
    item->Hiring = 3;
    item->Welfare = "五险一金,包吃住,带薪年假,节日福利";
    item->JobDescription = "负责起版$@$按图出版";
    item->Requirements = "三年以上经验";
    item->CompanyInformation = "一家珠宝公司$@$位于水贝";
    item->IsCollect = "False";
    item->IsApply = "False";
    item->PostPhone = "0755-1234567";
    item->Area = "广东-深圳 罗湖区";
    item->Latitude = "22.57";
    item->Longitude = "114.13";
    return item;
}

// The base fixture is set up first because the sign-in builds on it. A seeker is the default
// account; tests for a company or a visitor sign in again before they open the screen.
class KQSearchResultDetailControllerTest : public kqx::testing::AccountScreensTest {
  protected:
    void SetUp() override {
        AccountScreensTest::SetUp();
        signInAsSeeker();
    }

    // A plain controller goes in first, so the detail screen is pushed on top of something. The
    // model is set before the push, so the record is already there when the screen appears. Loops
    // can call this once per pass.
    std::shared_ptr<KQSearchResultDetailController> open(std::shared_ptr<KQSearResultModel> item) {
        show(std::make_shared<ui::ViewController>());
        auto screen = std::make_shared<KQSearchResultDetailController>();
        screen->setModel(std::move(item));
        return push(screen);
    }

    std::string topClassName() { return driver.navigationController()->topViewController()->className(); }

    // Every answer on its way has been handed to the screens.
    void allAnswersLanded() {
        // The engine is shared, so this waits for every transfer, including the read count each
        // opening sends. Settling afterwards lets the screens act on the last answers. A failed
        // assertion here ends only this helper, not the calling test.
        ASSERT_TRUE(waitFor([] { return net::HttpEngine::shared().transfersUnderWay() == 0; }));
        driver.settle();
    }
};

TEST_F(KQSearchResultDetailControllerTest, ACompanySeesBothTabsToTheBottomWithoutABar) {
    signIn(kCompanyId, "1");
    auto screen = open(record());
    EXPECT_EQ(screen->toolBarHeight(), 0);
    EXPECT_EQ(screen->toolBar(), nullptr);
    EXPECT_EQ(find("mainBtn"), nullptr);
    const double height = screen->view()->bounds().height();
    // Without a bar both scroll views take the full height of the view, whereas for a person the
    // scroll view ends where the bar begins.
    EXPECT_EQ(screen->zwScrollView()->frame().height(), height);
    EXPECT_EQ(screen->gsScrollView()->frame().height(), height);
    EXPECT_FALSE(screen->zwScrollView()->isHidden());
    EXPECT_TRUE(screen->gsScrollView()->isHidden());
    EXPECT_TRUE(driver.hasText("起版师"));
}

TEST_F(KQSearchResultDetailControllerTest, ThePersonsBarStartsFromTheListsMarks) {
    // Each mark drives its own button: IsCollect the favourite, IsApply the main one. IsNeedCall
    // changes the main title, but an application already made wins over it, so the fifth row stays
    // disabled with the applied title. Absent marks behave like "False".
    struct Case {
        const char* name;
        Text IsCollect;
        Text IsApply;
        bool IsNeedCall;
        bool favouriteEnabled;
        bool mainEnabled;
        const char* mainTitle;  // as the button shows it
    } cases[] = {
        {"neither", "False", "False", false, true, true, "申请职位"},
        {"collected", "True", "False", false, false, true, "申请职位"},
        {"applied", "False", "True", false, true, false, "已申请"},
        {"wants a call", "False", "False", true, true, true, "拨打电话"},
        {"applied, wants a call", "True", "True", true, false, false, "已申请"},
        {"no marks", std::nullopt, std::nullopt, false, true, true, "申请职位"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto item = record();
        item->IsCollect = c.IsCollect;
        item->IsApply = c.IsApply;
        item->IsNeedCall = c.IsNeedCall;
        auto screen = open(item);
        EXPECT_EQ(screen->toolBarHeight(), KQSearchResultDetailController::kToolBarHeight);
        ASSERT_NE(screen->toolBar(), nullptr);
        // The lower edge of the content meets the upper edge of the bar, with neither gap nor
        // overlap.
        EXPECT_EQ(screen->zwScrollView()->frame().maxY(), screen->toolBar()->frame().minY());
        EXPECT_EQ(screen->scBtn()->isEnabled(), c.favouriteEnabled);
        EXPECT_EQ(screen->mainBtn()->isEnabled(), c.mainEnabled);
        EXPECT_EQ(titleOf(screen->mainBtn()), c.mainTitle);
    }
}

TEST_F(KQSearchResultDetailControllerTest, WelfareTagsTakeTwentyFivePointsARowOfThree) {
    // The height is 5 points plus 25 for each started row of three. Four tags need two rows, 5 + 2
    // * 25 = 55; seven need three, 5 + 3 * 25 = 80. An empty text still counts as one tag, while
    // an absent one gives no row and leaves the 5 points.
    struct Case {
        Text welfare;
        size_t tags;
        double height;
    } cases[] = {
        {"五险一金,包吃住,带薪年假,节日福利", 4, 55},
        {"五险一金,包吃住,带薪年假", 3, 30},
        {"a,b,c,d,e,f,g", 7, 80},
        {"", 1, 30},
        {std::nullopt, 0, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.welfare.value_or("(absent)"));
        auto item = record();
        item->Welfare = c.welfare;
        auto screen = open(item);
        auto fuli = screen->fuliView();
        ASSERT_NE(fuli, nullptr);
        EXPECT_EQ(fuli->btnArr().size(), c.tags);
        EXPECT_EQ(fuli->frame().height(), c.height);
        // The button positions are read next, so a pending layout has to run first.
        fuli->layoutIfNeeded();
        // Seven tags: the seventh alone in the first column of the third row.
        if (c.tags == 7) {
            // Index 6 gives column 6 % 3 = 0 and row 6 / 3 = 2, hence the same x as the first tag
            // and y = 2 * 25 = 50.
            EXPECT_EQ(fuli->btnArr()[6]->frame().x(), fuli->btnArr()[0]->frame().x());
            EXPECT_EQ(fuli->btnArr()[6]->frame().y(), 50);
        }
    }
}

TEST_F(KQSearchResultDetailControllerTest, TheTitleSwitchShowsOneTabAndIgnoresTheSelectedOne) {
    auto screen = open(record());
    ASSERT_TRUE(screen->zw()->isSelected());
    ASSERT_TRUE(driver.tap(screen->gs()));
    EXPECT_TRUE(screen->gs()->isSelected());
    EXPECT_FALSE(screen->zw()->isSelected());
    EXPECT_TRUE(screen->zwScrollView()->isHidden());
    EXPECT_FALSE(screen->gsScrollView()->isHidden());
    // The company tab shows the record's company; the introduction with its line breaks.
    EXPECT_EQ(screen->companyInfo()->name()->text(), "深圳金辉珠宝有限公司");
    // The record holds "$@$" between the two parts, and the screen turns that marker into a line
    // break.
    EXPECT_TRUE(driver.hasText("一家珠宝公司\n位于水贝"));

    // A second tap on the selected button must not toggle back to the other tab.
    ASSERT_TRUE(driver.tap(screen->gs()));
    EXPECT_TRUE(screen->gs()->isSelected());
    EXPECT_TRUE(screen->zwScrollView()->isHidden());
    ASSERT_TRUE(driver.tap(screen->zw()));
    EXPECT_TRUE(screen->zw()->isSelected());
    EXPECT_FALSE(screen->zwScrollView()->isHidden());
    EXPECT_TRUE(screen->gsScrollView()->isHidden());
}

TEST_F(KQSearchResultDetailControllerTest, EachOpeningSendsOneReadCount) {
    // Requests add up within the test, so the second pass waits for a count of two.
    for (size_t openings = 1; openings <= 2; ++openings) {
        open(record());
        ASSERT_TRUE(waitForRequest("UpdateJobOffersReadCount", openings));
    }
    // Waiting for idle before the exact count lets a surplus request still show up.
    allAnswersLanded();
    EXPECT_EQ(requestCount("UpdateJobOffersReadCount"), 2u);
    const auto sent = backend->lastRequest("UpdateJobOffersReadCount");
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(sent->valueOr("PositionManagementId"), "810004");
    // The read count is sent in the background and must not bring up any message.
    EXPECT_TRUE(driver.hudTexts().empty());
}

TEST_F(KQSearchResultDetailControllerTest, FavouriteAndApplyDisableTheirButtonOnlyWhenAccepted) {
    // The button is disabled only in the rows with an accepted answer. A refusal shows the
    // backend's own text and a network failure a fixed one; both leave the button usable for
    // another try.
    struct Case {
        const char* name;
        const char* button;
        const char* action;
        const char* answer;  // "ok", "refuse", "fail"
        const char* hud;
        bool enabledAfter;
    } cases[] = {
        {"collected", "scBtn", "CollectionJobs", "ok", "收藏成功", false},
        {"collect refused", "scBtn", "CollectionJobs", "refuse", "职位已下架", true},
        {"collect without network", "scBtn", "CollectionJobs", "fail", KQProgressHUD::kNotNetWorkText, true},
        {"applied", "mainBtn", "AddReceiveCV", "ok", "申请成功", false},
        {"apply refused", "mainBtn", "AddReceiveCV", "refuse", "职位已下架", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Requests of the previous row would otherwise satisfy the wait and the lookup of the last
        // request below.
        backend->clearRequests();
        const std::string answer = c.answer;
        if (answer == "ok")
            backend->handle("MemberContacts", c.action,
                            [](const sandbox::BackendRequest&) { return sandbox::envelope("1", ""); });
        if (answer == "refuse") refuse("MemberContacts", c.action, "职位已下架");
        if (answer == "fail") failToAnswer("MemberContacts", c.action);
        auto screen = open(record());
        ASSERT_TRUE(tap(c.button));
        ASSERT_TRUE(waitForRequest(c.action));
        EXPECT_TRUE(waitForHud(c.hud));
        // In the failing rows the button is expected to stay enabled, which is also its state
        // before the answer. Checking too early would therefore prove nothing.
        allAnswersLanded();
        auto button = std::static_pointer_cast<ui::Button>(find(c.button));
        EXPECT_EQ(button->isEnabled(), c.enabledAfter);
        if (std::string(c.button) == "mainBtn") EXPECT_EQ(titleOf(button), c.enabledAfter ? "申请职位" : "已申请");
        const auto sent = backend->lastRequest(c.action);
        ASSERT_TRUE(sent.has_value());
        EXPECT_EQ(sent->valueOr("PositionManagementId"), "810004");
        if (std::string(c.action) == "AddReceiveCV") EXPECT_EQ(sent->valueOr("ToCompanyId"), "561207");
    }
}

TEST_F(KQSearchResultDetailControllerTest, AVisitorsFavouriteAndApplyLeadToTheLoginScreen) {
    // No stored account counts as a visitor.
    for (bool stored : {true, false})
    for (const char* button : {"scBtn", "mainBtn"}) {
        SCOPED_TRACE(std::string(button) + (stored ? ", visitor" : ", no account"));
        // Signing in on each pass restores the stored account that an earlier pass may have
        // removed.
        signInAsVisitor();
        open(record());
        // The account goes only after the screen is open, so the bar already exists and the tap
        // itself has to cope with finding no account.
        if (!stored) KQAccountTool::removeAccount();
        ASSERT_TRUE(tap(button));
        driver.settle();
        EXPECT_EQ(topClassName(), "KQLoginViewController");
    }
    allAnswersLanded();
    EXPECT_EQ(requestCount("CollectionJobs"), 0u);
    EXPECT_EQ(requestCount("AddReceiveCV"), 0u);
}

TEST_F(KQSearchResultDetailControllerTest, TheCallSheetOffersTheNumbersAndDialsOnlyDigits) {
    auto item = record();
    item->IsNeedCall = true;
    // The text is split at "、". The doubled separator leaves an empty piece that is dropped, so
    // two numbers remain, and with the cancel button the sheet has three.
    item->PostPhone = "0755-1234、、13800138000;call";
    auto screen = open(item);
    ASSERT_TRUE(tap("mainBtn"));
    // Merely opening the sheet must not record a call.
    EXPECT_EQ(requestCount("AddRingupRecord"), 0u);
    auto sheet = std::dynamic_pointer_cast<ui::ActionSheet>(driver.findByClassName("ActionSheet", true));
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->numberOfButtons(), 3);
    EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->firstOtherButtonIndex()), "0755-1234");
    EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->firstOtherButtonIndex() + 1), "13800138000;call");
    EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->cancelButtonIndex()), "取消");

    // The list of opened URLs belongs to the shared application, so the checks compare against its
    // size at this point rather than against zero.
    const size_t opened = ui::Application::shared().openedURLs().size();
    sheet->pressButtonAtIndex(sheet->cancelButtonIndex());
    driver.settle();
    EXPECT_EQ(ui::Application::shared().openedURLs().size(), opened);
    // Calling the method directly brings up a new sheet, which has to be looked up again because
    // the old one was closed by cancelling.
    screen->callPhone();
    sheet = std::dynamic_pointer_cast<ui::ActionSheet>(driver.findByClassName("ActionSheet", true));
    ASSERT_NE(sheet, nullptr);
    sheet->pressButtonAtIndex(sheet->firstOtherButtonIndex() + 1);
    driver.settle();
    ASSERT_EQ(ui::Application::shared().openedURLs().size(), opened + 1);
    // The sheet shows the piece as written, "13800138000;call", but only its digits reach the tel
    // link.
    EXPECT_EQ(ui::Application::shared().openedURLs().back(), "tel:13800138000");
}

TEST_F(KQSearchResultDetailControllerTest, TheShareLinkCarriesNoPasswordForASeekerOrAVisitor) {
    kqx::testing::shareKitAsLaunched();
    for (bool visitor : {false, true}) {
        SCOPED_TRACE(visitor ? "visitor" : "seeker");
        if (visitor) signInAsVisitor();
        open(record());
        ASSERT_TRUE(tap("fxBtn"));
        const auto sheet = kits::Share::shared().presentedSheet();
        ASSERT_TRUE(sheet.has_value());
        EXPECT_NE(sheet->text.find("深圳金辉珠宝有限公司正在热招起版师，待遇6000-9000元/月。"), std::string::npos);
        ASSERT_FALSE(sheet->urls.empty());
        const std::string link = sheet->urls.begin()->second;
        const std::string prefix = KQHomeServiceURL() + "/Share/JobDetails/";
        // Searching backwards from position 0 can match only at the very start, so this checks
        // that the link begins with the prefix.
        ASSERT_EQ(link.rfind(prefix, 0), 0u) << link;
        const auto segments = base::text::split(link.substr(prefix.size()), "/");
        // Four segments come out only if no encoded value contains a slash of its own. The first
        // segment is counted but not compared.
        ASSERT_EQ(segments.size(), 4u);
        EXPECT_EQ(segments[1], Des::replaceURLCode(Des::encryp("")));
        EXPECT_EQ(segments[2], Des::replaceURLCode(Des::encryp("810004")));
        EXPECT_EQ(segments[3], Des::replaceURLCode(Des::encryp("561207")));
        // Closing the sheet makes sure the next pass reads the one opened by its own tap.
        kits::Share::shared().dismissShareSheet();
    }
}

// --- The summary blocks

TEST_F(KQSearchResultDetailControllerTest, ThePositionSummaryShowsTheRecord) {
    // Zero and negative head counts share the wording for an unspecified number; a positive one is
    // shown with its unit.
    struct Case {
        int Hiring;
        const char* num;
    } cases[] = {{0, "若干"}, {-2, "若干"}, {3, "3人"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Hiring);
        auto item = record();
        item->Hiring = c.Hiring;
        // With the position's own address empty, the summary falls back to the company's.
        item->PostEmail = "";
        item->CompanyEmail = "hr@jinhui.example";
        auto info = open(item)->positionInfo();
        EXPECT_EQ(info->frame().height(), KQPositionInfo::kHeight);
        EXPECT_EQ(info->num()->text(), c.num);
        EXPECT_EQ(info->positonType()->text(), "(全职)");
        // The payroll text "6000-9000元/月" is shortened to thousands: 6000 becomes 6 and 9000
        // becomes 9, with one unit after the range.
        EXPECT_EQ(info->salary()->text(), "薪资：6-9千/月");
        EXPECT_EQ(info->address()->text(), "广东-深圳 罗湖区");
        EXPECT_EQ(info->email()->text(), "hr@jinhui.example");
    }
}

TEST_F(KQSearchResultDetailControllerTest, TheCompanySummaryKeepsASecretPhoneAndOpensTheMap) {
    for (bool secret : {true, false}) {
        SCOPED_TRACE(secret);
        auto item = record();
        item->IsSecrecy = secret;
        item->Website = "www.jinhui.example";
        auto screen = open(item);
        auto company = screen->companyInfo();
        // Secrecy replaces only the number and keeps the label. Otherwise the number comes from
        // PostPhone, the one phone field the record fills.
        EXPECT_EQ(company->phone()->text(), secret ? "电话：保密" : "电话：0755-1234567");
        EXPECT_EQ(company->webSite()->text(), "网站：www.jinhui.example");
        EXPECT_FALSE(company->attentionBtn()->isSelected());
    }
    // The loop's screen variable is out of scope here, so the button is found by name on the
    // screen opened last.
    ASSERT_TRUE(driver.tap(std::static_pointer_cast<ui::Button>(find("gs"))));
    ASSERT_TRUE(tap("mapBtn"));
    driver.settle();
    auto map = std::dynamic_pointer_cast<KQShowLocationViewController>(
        driver.navigationController()->topViewController());
    // The cast gives null for any other controller, so this also proves that the map screen is on
    // top.
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->pointTitle(), "深圳金辉珠宝有限公司");
    // The record stores coordinates as text, and the map receives them as numbers.
    EXPECT_DOUBLE_EQ(map->userCoordinate().latitude, 22.57);
    EXPECT_DOUBLE_EQ(map->userCoordinate().longitude, 114.13);
}

TEST_F(KQSearchResultDetailControllerTest, TheFollowButtonFlipsOnlyWhenTheBackendAccepts) {
    // Unlike the favourite button, a network failure here is expected to show no message. The
    // button becomes selected only in the accepted row.
    struct Case {
        const char* name;
        const char* answer;
        const char* hud;  // "" for none
        bool selectedAfter;
    } cases[] = {
        {"refused", "refuse", "已关注过该企业", false},
        {"no network", "fail", "", false},
        {"accepted", "ok", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend->clearRequests();
        const std::string answer = c.answer;
        if (answer == "ok")
            backend->handle("CommunityContacts", "AddOrDelAttention",
                            [](const sandbox::BackendRequest&) { return sandbox::envelope("1", ""); });
        if (answer == "refuse") refuse("CommunityContacts", "AddOrDelAttention", "已关注过该企业");
        if (answer == "fail") failToAnswer("CommunityContacts", "AddOrDelAttention");
        auto screen = open(record());
        // The follow button belongs to the company summary, whose tab is hidden when the screen
        // opens, so the tab has to be switched first.
        ASSERT_TRUE(driver.tap(screen->gs()));
        ASSERT_TRUE(driver.tap(screen->companyInfo()->attentionBtn()));
        ASSERT_TRUE(waitForRequest("AddOrDelAttention"));
        // An empty text has a terminating zero as its first character, so the wait is skipped for
        // rows without a message.
        if (*c.hud) EXPECT_TRUE(waitForHud(c.hud));
        allAnswersLanded();
        EXPECT_EQ(screen->companyInfo()->attentionBtn()->isSelected(), c.selectedAfter);
        const auto sent = backend->lastRequest("AddOrDelAttention");
        ASSERT_TRUE(sent.has_value());
        // Following concerns the company, so the request carries the company id and not the
        // position id.
        EXPECT_EQ(sent->valueOr("AttentionId"), "561207");
        EXPECT_EQ(sent->valueOr("AttentionType"), "1");
    }
}

TEST_F(KQSearchResultDetailControllerTest, AVisitorsFollowLeadsToTheLoginScreen) {
    signInAsVisitor();
    auto screen = open(record());
    ASSERT_TRUE(driver.tap(screen->gs()));
    ASSERT_TRUE(driver.tap(screen->companyInfo()->attentionBtn()));
    driver.settle();
    EXPECT_EQ(topClassName(), "KQLoginViewController");
    // Only once nothing is under way does a count of zero show that the tap sent no follow
    // request.
    allAnswersLanded();
    EXPECT_EQ(requestCount("AddOrDelAttention"), 0u);
}

}  // namespace
