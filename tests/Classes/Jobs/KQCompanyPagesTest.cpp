// The company pages a job seeker sees: the company tab of the position details, the
// introduction page, a company's positions and the recommended companies, against the demo
// backend.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Foundation/KQShowLocationViewController.h"
#include "Classes/Jobs/KQCompanyDetailsController.h"
#include "Classes/Jobs/KQCompanyPostListCell.h"
#include "Classes/Jobs/KQPersonSkipCompanyInfoController.h"
#include "Classes/Jobs/KQPositionAndCompanyDetailsController.h"
#include "Classes/Jobs/KQRecommendCompanyController.h"
#include "Classes/Jobs/KQSearchResultCell.h"
#include "Classes/Jobs/KQSearchResultDetailController.h"
#include "Classes/Jobs/KQShowAllPositionController.h"
#include "Classes/Kit/categories/UIImageView+KQLoadeRemoteImage.h"
#include "Classes/Kit/models/KQPositionDetailsModel.h"
#include "Classes/Kit/models/KQRecommendCompanyModel.h"
#include "Classes/Kit/models/KQSearResultModel.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Kit/widgets/WebViewController.h"
#include "platform/net/HttpEngine.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/WebView.h"
#include "sandbox/BackendServer.h"
#include "tests/Classes/Jobs/JobsTesting.h"
#include "tests/support/AccountScreensFixture.h"

namespace {

// Backend names used for handlers and request counts. kHomeContacts is the controller of
// kPositions and kCompanies, kCommunity that of kFollow; setting an answer takes both names,
// counting requests takes only the action.
constexpr const char* kHomeContacts = "HomeContacts";
constexpr const char* kPositions = "GetClientJobOffers";
constexpr const char* kCompanies = "ExcellentEnterpriseMore";
constexpr const char* kCommunity = "CommunityContacts";
constexpr const char* kFollow = "AddOrDelAttention";

// The record the container hands to the company tab, for the demo company 561207.
std::shared_ptr<KQPositionDetailsModel> detailsRecord() {
    // Every call builds a new record, so a test may change fields freely without touching another
    // tab's data.
    auto record = std::make_shared<KQPositionDetailsModel>();
    record->ID = "810001";
    record->CompanyId = "561207";
    record->CompanyName = "深圳金辉珠宝有限公司";
    record->CompanyType = "民营企业";
    record->CompanySize = "101-500人";
    record->DisplayTag = "认证企业";
    record->CompanyInformation = "专注黄金首饰。\n欢迎加入。";
    record->Website = "www.jinhui-jewellery.example.com";
    record->Address = "广东省深圳市罗湖区水贝珠宝产业园B座8楼";
    record->Latitude = "22.584150";
    record->Longitude = "114.131480";
    return record;
}

// A company's list of `count` positions, the most the request's PageSize allows.
sandbox::BackendServer::Handler manyPositions(int count) {
    return [count](const sandbox::BackendRequest& request) {
        // The list is cut to the page size the screen asked for: 201 positions with PageSize 200
        // give 200 rows. std::stoi throws if the request carries no number there, so the handler
        // suits only requests that send a page size.
        const int size = std::min(count, std::stoi(request.value("PageSize")));
        nlohmann::json list = nlohmann::json::array();
        for (int i = 1; i <= size; ++i) {
            list.push_back({{"ID", "p" + std::to_string(i)},
                            {"PostName", "职位" + std::to_string(i)},
                            {"FromCompanyId", "561207"},
                            {"CreateDateTime", "2026-12-01"}});
        }
        return sandbox::envelope("1", "", list);
    };
}

// Reads the title from the label in the navigation item's title view, where these screens put
// their two-line titles. Without such a label it returns a text no screen shows, so a comparison
// fails with a readable message instead of a null access.
std::string titleText(ui::ViewController& screen) {
    auto label = std::dynamic_pointer_cast<ui::Label>(screen.navigationItem().titleView);
    return label ? label->accessibilityText() : std::string("(no title view)");
}

// Shared ground for the company pages: it registers the scenes they are built from, signs in and
// offers helpers to open a page with its record. Tests replace single backend answers where they
// need a refusal, a failure or a long list.
class KQCompanyPagesTest : public kqx::testing::AccountScreensTest {
  protected:
    // The base fixture comes first, as signing in relies on it. The scenes are registered before
    // any test opens a screen, including those reached only by a tap. Seeker is the default
    // account; visitor cases switch by themselves.
    void SetUp() override {
        AccountScreensTest::SetUp();
        KQCompanyDetailsController::registerScene();
        KQPersonSkipCompanyInfoController::registerScene();
        KQShowAllPositionController::registerScene();
        KQRecommendCompanyController::registerScene();
        KQPositionAndCompanyDetailsController::registerStoryboard();
        KQSearchResultDetailController::registerStoryboard();
        signInAsSeeker();
    }

    // Waits until no transfer is under way and then settles, so that the work following the
    // answers is done too. The ASSERT ends only this helper on a timeout; the calling test goes
    // on, with the failure recorded.
    void allAnswersLanded() {
        ASSERT_TRUE(waitFor([] { return net::HttpEngine::shared().transfersUnderWay() == 0; }));
        driver.settle();
    }

    // The record is set before the tab is shown, since the tab fills its head and requests its
    // positions from it.
    std::shared_ptr<KQCompanyDetailsController> openTab(std::shared_ptr<KQPositionDetailsModel> record) {
        auto tab = std::make_shared<KQCompanyDetailsController>();
        tab->setModel(std::move(record));
        return show(tab);
    }

    // As with the tab, the record has to be in place before the page is shown.
    std::shared_ptr<KQPersonSkipCompanyInfoController> openIntro(std::shared_ptr<KQRecommendCompanyModel> record) {
        auto page = std::make_shared<KQPersonSkipCompanyInfoController>();
        page->setModel(std::move(record));
        return show(page);
    }

    // Identifies a screen by class name, so the login screen can be recognised without including
    // its header.
    std::string topClassName() { return driver.navigationController()->topViewController()->className(); }
};

// --- The company tab

TEST_F(KQCompanyPagesTest, CompanyTabShowsItsHeadAsTheRecordSays) {
    // The mark belongs to the tag 认证企业 alone: no tag hides it, and so does another tag such as
    // 优质企业. The follow state comes from the record, independent of the tag.
    struct Case {
        bool attention;
        const char* tag;
        bool mark;
    } cases[] = {{true, "认证企业", true}, {false, "", false}, {false, "优质企业", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        auto record = detailsRecord();
        record->IsAttention = c.attention;
        record->DisplayTag = c.tag;
        auto tab = openTab(record);
        EXPECT_EQ(tab->guanzhuBtn()->isSelected(), c.attention);
        EXPECT_EQ(tab->vIcon()->isHidden(), !c.mark);
        // Checked for every case: the view holds the mark's picture even while it is hidden.
        EXPECT_TRUE(showsAuthenticatedMark(*tab->vIcon()));
        EXPECT_EQ(tab->companyName()->text(), "深圳金辉珠宝有限公司");
        EXPECT_EQ(tab->companyNature()->titleForState(ui::ControlStateNormal), "民营企业");
        EXPECT_EQ(tab->companySize()->titleForState(ui::ControlStateNormal), "101-500人");
        EXPECT_EQ(tab->companyUrl()->text(), "www.jinhui-jewellery.example.com");
        // The whole head is the table's header.
        EXPECT_EQ(tab->tableView()->tableHeaderView(), tab->headContentView());
        // The record's introduction contains a line break, so its label must grow beyond 18.
        EXPECT_GT(tab->companyIntroduce()->frame().height(), 18.0);
        // Ends this tab's requests before the next case opens another one.
        allAnswersLanded();
    }
}

// Every company without a logo showed the person-shaped default portrait, cut flat by the square
// frame: the company tab's head, a recommended company and a position's row show the company
// placeholder instead.
TEST_F(KQCompanyPagesTest, ACompanyWithoutALogoShowsTheCompanyPlaceholder) {
    const auto placeholder = ui::Image::named(KQLoadeRemoteImage::kDefaultCompanyLogo);
    // If the picture could not be loaded, null would equal null below and the test would pass
    // without showing anything.
    ASSERT_NE(placeholder, nullptr);

    auto record = detailsRecord();
    record->Path = "";
    auto tab = openTab(record);
    EXPECT_EQ(tab->headImg()->image(), placeholder);
    allAnswersLanded();

    // This record is never given a logo at all, and the cells here are filled directly, without a
    // table or a request.
    auto company = std::make_shared<KQRecommendCompanyModel>();
    company->companyName = "深圳金辉珠宝有限公司";
    auto row = KQRecommendCompanyCell::make();
    row->setModel(company);
    EXPECT_EQ(row->iconImageView()->image(), placeholder);

    auto position = std::make_shared<KQSearResultModel>();
    position->CompanyName = "深圳金辉珠宝有限公司";
    position->CompanyUrl = "";
    auto result = KQSearchResultCell::make();
    result->setModel(position);
    EXPECT_EQ(result->companyImg()->image(), placeholder);
}

TEST_F(KQCompanyPagesTest, CompanyTabListsTheCompanysPositionsOnce) {
    auto tab = openTab(detailsRecord());
    // Its open positions: a closed one is offered to nobody.
    const std::size_t open = demoOpenPositionCount("561207");
    ASSERT_TRUE(waitFor([&] { return tab->postList().size() == open; }));
    driver.settle();
    // Counted after the screen has settled, so a second load started by layout or display would
    // show up here.
    EXPECT_EQ(requestCount(kPositions), 1u);
    const auto request = *backend->lastRequest(kPositions);
    EXPECT_EQ(request.value("CompanyId"), "561207");
    EXPECT_EQ(request.value("PageSize"), "200");
    EXPECT_EQ(request.value("PageIndex"), "1");
    EXPECT_EQ(request.value("OperateType"), "more");
    EXPECT_EQ(tab->tableView()->numberOfRowsInSection(0), int(open));
    EXPECT_NE(find("headCell"), nullptr);

    // The list starts below the head and follows it when it grows.
    auto head = tab->headContentView();
    // Growing the head by 40 must push section 0 down by the same amount: its top equals the new
    // head height, with neither a gap nor an overlap.
    const double grown = head->frame().height() + 40;
    head->setFrame(ui::Rect::make(0, 0, head->frame().width(), grown));
    driver.settle();
    EXPECT_EQ(tab->tableView()->rectForSection(0).y(), grown);

    // A row opens the position in a new details container.
    ASSERT_TRUE(driver.selectRow(tab->tableView(), 0, 3));
    driver.settle();
    auto opened = std::dynamic_pointer_cast<KQPositionAndCompanyDetailsController>(
        driver.navigationController()->topViewController());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->PositionManagementId(), tab->postList()[3]->ID);
    EXPECT_EQ(opened->IsAdd(), "1");
    allAnswersLanded();
}

TEST_F(KQCompanyPagesTest, CompanyTabOf201PositionsLists200) {
    // The backend has one position more than the page size, so the cut at 200 is visible; the tab
    // asks for no second page.
    backend->handle(kHomeContacts, kPositions, manyPositions(201));
    auto tab = openTab(detailsRecord());
    ASSERT_TRUE(waitFor([&] { return !tab->postList().empty(); }));
    driver.settle();
    EXPECT_EQ(tab->postList().size(), 200u);
    EXPECT_EQ(tab->tableView()->numberOfRowsInSection(0), 200);
    // Refused or failed, the list stays as it was and nothing is said.
    refuse(kHomeContacts, kPositions, "没有职位");
    auto refused = openTab(detailsRecord());
    // The second request is this tab's, the first came from the tab above. Without waiting for it,
    // the empty list would only show that no answer had arrived yet.
    ASSERT_TRUE(waitForRequest(kPositions, 2));
    allAnswersLanded();
    EXPECT_TRUE(refused->postList().empty());
    EXPECT_TRUE(driver.hudTexts().empty());
}

// The date 2026-12-01 is shortened to 12月01日 and the year dropped. Of the area 广东-深圳 南山区 only the
// city 深圳 is kept, then joined with experience and job type by slashes. The salary is shown
// exactly as the record has it.
TEST_F(KQCompanyPagesTest, PostListRowShowsTitleRawSalaryDateAndCityLine) {
    auto item = std::make_shared<KQSearResultModel>();
    item->PostName = "珠宝设计师";
    item->Payroll = "8000-12000元/月";
    item->CreateDateTime = "2026-12-01";
    item->Area = "广东-深圳 南山区";
    item->ExperienceYear = "3年";
    item->JobType = "全职";
    auto cell = KQCompanyPostListCell::make();
    cell->setModel(item);
    EXPECT_EQ(cell->postName()->text(), "珠宝设计师");
    EXPECT_EQ(cell->salary()->text(), "8000-12000元/月");
    EXPECT_EQ(cell->createDate()->text(), "12月01日");
    EXPECT_EQ(cell->postInfo()->text(), "深圳/3年/全职");
}

// The raw band used to be cut at a fixed column ("100000-200000...").
TEST_F(KQCompanyPagesTest, PostListRowShowsTheWholeSalaryBesideTheTitle) {
    // From the shortest band to the longest: the salary's column has to follow the text.
    for (const char* payroll : {"面议", "8000-12000元/月", "100000-200000元/年"}) {
        SCOPED_TRACE(payroll);
        auto item = std::make_shared<KQSearResultModel>();
        // A title long enough to compete with the salary for the row's width.
        item->PostName = "高级珠宝设计师（黄金首饰方向）";
        item->Payroll = payroll;
        auto cell = KQCompanyPostListCell::make();
        // The row gets its real size first, since the frames compared below come from laying it
        // out at a width of 375.
        cell->setFrame(ui::Rect::make(0, 0, 375, KQCompanyPostListCell::kRowHeight));
        cell->setModel(item);
        cell->layoutIfNeeded();
        const ui::Rect salary = cell->salary()->frame();
        const ui::Rect title = cell->postName()->frame();
        // The label must be at least as wide as its text measured on one line in the label's own
        // font, so nothing is cut off.
        EXPECT_GE(salary.width(), ui::singleLineWidth(payroll, cell->salary()->font()));
        EXPECT_LE(salary.maxX(), 375);
        // The title gives way: it ends before the salary starts, yet keeps at least 100 of the
        // row.
        EXPECT_LE(title.maxX(), salary.minX());
        EXPECT_GE(title.width(), 100);
    }
}

TEST_F(KQCompanyPagesTest, CompanyTabFollowFlipsOnlyOnSuccess) {
    // Each row gives the state before the tap, the backend's answer and the outcome. Type "1" asks
    // to follow and "0" to unfollow. The button changes only after a successful answer, so a
    // refusal and a network failure both leave it as it was, and a visitor's tap sends nothing.
    struct Case {
        const char* name;
        bool visitor;
        bool following;
        const char* answer;  // "ok", "refuse", "fail"
        bool sent;
        const char* type;
        bool selectedAfter;
        const char* hud;
    } cases[] = {
        {"follow", false, false, "ok", true, "1", true, "操作成功"},
        {"unfollow", false, true, "ok", true, "0", false, "操作成功"},
        {"refused", false, false, "refuse", true, "1", false, "关注失败"},
        {"no network", false, true, "fail", true, "0", true, ""},
        {"visitor", true, false, "ok", false, "", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.visitor)
            signInAsVisitor();
        else
            signInAsSeeker();
        // Cleared after signing in, so the follow requests counted below belong to this case
        // alone.
        backend->clearRequests();
        // The good answer is set first in every case and then overridden where needed, which also
        // clears away the previous case's refusal or failure.
        backend->handle(kCommunity, kFollow, [](const sandbox::BackendRequest&) { return sandbox::envelope("1", ""); });
        if (std::string(c.answer) == "refuse") refuse(kCommunity, kFollow, "关注失败");
        if (std::string(c.answer) == "fail") failToAnswer(kCommunity, kFollow);
        auto record = detailsRecord();
        record->IsAttention = c.following;
        auto tab = openTab(record);
        // The tab's own position request must be finished before the tap, so what happens
        // afterwards comes from the follow button.
        allAnswersLanded();
        ASSERT_TRUE(driver.tap(tab->guanzhuBtn()));
        if (c.sent) {
            ASSERT_TRUE(waitForRequest(kFollow));
            const auto request = *backend->lastRequest(kFollow);
            EXPECT_EQ(request.value("AttentionId"), "561207");
            EXPECT_EQ(request.value("AttentionType"), c.type);
        }
        // An empty text means that no message is demanded for this case; it does not check that
        // none is shown.
        if (*c.hud) EXPECT_TRUE(waitForHud(c.hud));
        allAnswersLanded();
        // Zero is meaningful only here, after all transfers have ended; right after the tap a
        // request might still have been on its way.
        if (!c.sent) EXPECT_EQ(requestCount(kFollow), 0u);
        EXPECT_EQ(tab->guanzhuBtn()->isSelected(), c.selectedAfter);
        // Instead of sending a request, the tap takes a visitor to the login screen.
        if (c.visitor) EXPECT_EQ(topClassName(), "KQLoginViewController");
        // A message left standing would satisfy the next case's wait, as two cases expect the same
        // text.
        KQProgressHUD::hideHUD();
        driver.settle();
    }
}

TEST_F(KQCompanyPagesTest, FollowReachesTheDemoBackendsState) {
    // Following, then unfollowing, through the demo backend's own action.
    auto tab = openTab(detailsRecord());
    // No answer is replaced in this test: the demo backend handles the follow itself, so both
    // requests must be ones it accepts.
    allAnswersLanded();
    ASSERT_TRUE(driver.tap(tab->guanzhuBtn()));
    ASSERT_TRUE(waitForHud("操作成功"));
    allAnswersLanded();
    EXPECT_TRUE(tab->guanzhuBtn()->isSelected());
    ASSERT_TRUE(driver.tap(tab->guanzhuBtn()));
    // Waits for the second request rather than for the message, since the first tap's message has
    // the same wording and may still be showing.
    ASSERT_TRUE(waitForRequest(kFollow, 2));
    allAnswersLanded();
    EXPECT_FALSE(tab->guanzhuBtn()->isSelected());
}

TEST_F(KQCompanyPagesTest, WebSiteOpensOnlyWebPages) {
    struct Case {
        const char* site;
        bool opens;
    } cases[] = {
        {"www.jinhui-jewellery.example.com", true},
        {"https://www.example.com/about", true},
        {"HTTP://WWW.EXAMPLE.COM", true},
        {"file:///etc/passwd", false},
        {"www.example.com:8080/jobs", true},
        {"javascript:alert(1)", false},
        {"mailto:hr@example.com", false},
        {"ftp://files.example.com", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.site);
        auto record = detailsRecord();
        record->Website = c.site;
        auto tab = openTab(record);
        allAnswersLanded();
        // Calls the click handler directly, so an empty site is tried as well, where there is no
        // text to tap.
        tab->companyUrlClick();
        driver.settle();
        auto web = std::dynamic_pointer_cast<WebViewController>(driver.navigationController()->topViewController());
        // No web page may be pushed for a refused site: the top screen is checked in both
        // directions.
        EXPECT_EQ(web != nullptr, c.opens);
        if (web) EXPECT_TRUE(ui::WebView::isWebAddress(web->url().value_or("")));
        if (!c.opens) EXPECT_TRUE(hudShows("加载出现错误!"));
        // Removes the error message, so that the next refused site has to raise its own.
        KQProgressHUD::hideHUD();
        allAnswersLanded();
    }
}

TEST_F(KQCompanyPagesTest, AddressOpensTheMapAtTheFirstCompleteCoordinate) {
    // A pair counts only when both halves are there. In the second case the first latitude is
    // missing, so its longitude 114.1 is dropped as well and the map opens at 23.1, 113.3, never
    // at a mixture such as 23.1, 114.1. With no pair the coordinate is 0, 0.
    struct Case {
        const char* name;
        std::optional<std::string> latitude, longitude, mLatitude, mLongitude;
        double wantLatitude, wantLongitude;
    } cases[] = {
        {"own pair", "22.5", "114.1", "23.1", "113.3", 22.5, 114.1},
        {"second pair", std::nullopt, "114.1", "23.1", "113.3", 23.1, 113.3},
        {"none", std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto record = detailsRecord();
        record->Latitude = c.latitude;
        record->Longitude = c.longitude;
        record->mLatitude = c.mLatitude;
        record->mLongitude = c.mLongitude;
        auto tab = openTab(record);
        allAnswersLanded();
        // The tap is made on the address itself, after the tab's requests have ended.
        ASSERT_TRUE(driver.tap(tab->companyAddress()));
        driver.settle();
        auto map = std::dynamic_pointer_cast<KQShowLocationViewController>(
            driver.navigationController()->topViewController());
        ASSERT_NE(map, nullptr);
        // The map needs more than the point: the company's name becomes its title and the address
        // its text.
        EXPECT_EQ(map->pointTitle(), "深圳金辉珠宝有限公司");
        EXPECT_EQ(map->text(), *record->Address);
        EXPECT_DOUBLE_EQ(map->userCoordinate().latitude, c.wantLatitude);
        EXPECT_DOUBLE_EQ(map->userCoordinate().longitude, c.wantLongitude);
        allAnswersLanded();
    }
}

// --- The introduction page

TEST_F(KQCompanyPagesTest, IntroductionShowsNoneOrLineBrokenTextAndGrows) {
    // A missing text and an empty one both read 暂无介绍. Each $@$ in the record stands for a line
    // break, so three parts joined by two of them come out as three lines.
    struct Case {
        std::optional<std::string> information;
        const char* shown;
    } cases[] = {
        {std::nullopt, "暂无介绍"},
        {"", "暂无介绍"},
        {"第一行$@$第二行$@$第三行", "第一行\n第二行\n第三行"},
        {"一行", "一行"},
    };
    double oneLine = 0;
    double threeLines = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        auto record = std::make_shared<KQRecommendCompanyModel>();
        record->companyName = "深圳金辉珠宝有限公司";
        record->tel = "0755-82345678";
        record->companyInformation = c.information;
        auto page = openIntro(record);
        EXPECT_EQ(page->title(), "公司简介");
        EXPECT_EQ(page->name()->text(), "深圳金辉珠宝有限公司");
        EXPECT_EQ(page->phone()->text(), "电话：0755-82345678");
        // This record has no mail address, and the label then keeps its bare prefix.
        EXPECT_EQ(page->email()->text(), "邮箱：");
        // The introduction sits in a table cell, so it is fetched from the table; its height is
        // what the table has given it.
        auto cell = std::dynamic_pointer_cast<KQPersonSkipCompanyInfoCell>(
            page->tableView()->cellForRowAtIndexPath({0, 0}));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->companyIntroInfo()->text(), c.shown);
        // The record keeps the text as shown.
        EXPECT_EQ(record->companyInformation, c.shown);
        const double height = cell->frame().height();
        // Both heights are remembered across cases: 一行 is the one-line text, and only the
        // three-part text contains a line break.
        if (std::string(c.shown) == "一行") oneLine = height;
        if (std::string(c.shown).find('\n') != std::string::npos) threeLines = height;
        // The follow button starts unselected: the record holds no follow state.
        EXPECT_FALSE(page->attentionBtn()->isSelected());
    }
    // Compared with a margin of 20, so a small rounding difference cannot pass for growth.
    EXPECT_GT(threeLines, oneLine + 20);
}

TEST_F(KQCompanyPagesTest, IntroductionFollowFlipsOnlyOnSuccess) {
    // The same rules as on the company tab, but this page always starts unselected, so there is no
    // unfollow case. A success demands no message here, only the changed button.
    struct Case {
        const char* name;
        bool visitor;
        const char* answer;
        bool selectedAfter;
        const char* hud;
    } cases[] = {
        {"follow", false, "ok", true, ""},
        {"refused", false, "refuse", false, "关注失败"},
        {"no network", false, "fail", false, ""},
        {"visitor", true, "ok", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.visitor)
            signInAsVisitor();
        else
            signInAsSeeker();
        backend->clearRequests();
        // Set anew for every case, then replaced for the refused and the failing one, so no answer
        // is left over from the case before.
        backend->handle(kCommunity, kFollow, [](const sandbox::BackendRequest&) { return sandbox::envelope("1", ""); });
        if (std::string(c.answer) == "refuse") refuse(kCommunity, kFollow, "关注失败");
        if (std::string(c.answer) == "fail") failToAnswer(kCommunity, kFollow);
        auto record = std::make_shared<KQRecommendCompanyModel>();
        // An ID other than the demo company's shows that the request takes it from this record.
        record->userId = "562310";
        auto page = openIntro(record);
        ASSERT_TRUE(driver.tap(page->attentionBtn()));
        if (!c.visitor) {
            ASSERT_TRUE(waitForRequest(kFollow));
            EXPECT_EQ(backend->lastRequest(kFollow)->value("AttentionId"), "562310");
            EXPECT_EQ(backend->lastRequest(kFollow)->value("AttentionType"), "1");
        }
        if (*c.hud) EXPECT_TRUE(waitForHud(c.hud));
        // Covers the visitor too: only once nothing is under way do the unchanged button and the
        // zero count mean anything.
        allAnswersLanded();
        EXPECT_EQ(page->attentionBtn()->isSelected(), c.selectedAfter);
        if (c.visitor) {
            EXPECT_EQ(requestCount(kFollow), 0u);
            EXPECT_EQ(topClassName(), "KQLoginViewController");
        }
        KQProgressHUD::hideHUD();
        driver.settle();
    }
}

TEST_F(KQCompanyPagesTest, IntroductionOpensTheMapAndTheCompanysPositions) {
    // A record from a company ad: no coordinates, no job count.
    auto record = std::make_shared<KQRecommendCompanyModel>();
    // Only ID, name and address are set, so the map falls back to 0, 0 and the position list
    // cannot know its count beforehand.
    record->userId = "561207";
    record->companyName = "深圳金辉珠宝有限公司";
    record->address = "水贝";
    auto page = openIntro(record);
    ASSERT_TRUE(tap("showOnMapView"));
    driver.settle();
    auto map =
        std::dynamic_pointer_cast<KQShowLocationViewController>(driver.navigationController()->topViewController());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->pointTitle(), "深圳金辉珠宝有限公司");
    EXPECT_EQ(map->text(), "水贝");
    EXPECT_DOUBLE_EQ(map->userCoordinate().latitude, 0);
    EXPECT_DOUBLE_EQ(map->userCoordinate().longitude, 0);
    // Returns to the introduction page, where the next control is.
    ASSERT_TRUE(driver.tapBack());
    driver.settle();

    ASSERT_TRUE(tap("pushToCheckAllPosition"));
    driver.settle();
    auto positions =
        std::dynamic_pointer_cast<KQShowAllPositionController>(driver.navigationController()->topViewController());
    ASSERT_NE(positions, nullptr);
    // The opened list works on the very same record object, not on a copy.
    EXPECT_EQ(positions->model(), record);
    // Without a count from the opener, the second line waits for the answer.
    EXPECT_EQ(titleText(*positions), "该公司所有职位");
    const std::size_t open = demoOpenPositionCount("561207");
    // Only when the answer has filled the list does the title gain its second line, with the
    // number of positions received.
    ASSERT_TRUE(waitFor([&] { return positions->dataArr().size() == open; }));
    EXPECT_EQ(titleText(*positions), "该公司所有职位\n共找到" + std::to_string(open) + "个职位");
    allAnswersLanded();
}

// --- A company's positions

TEST_F(KQCompanyPagesTest, AllPositionsAreTitledWithTheirCountAndATapMarksRead) {
    auto record = std::make_shared<KQRecommendCompanyModel>();
    record->userId = "561207";
    // A count that differs from the real one on purpose: the title shows 7 at first and is then
    // corrected from the answer, so the two sources can be told apart.
    record->jobCount = "7";
    auto list = std::make_shared<KQShowAllPositionController>();
    list->setModel(record);
    show(list);
    EXPECT_EQ(titleText(*list), "该公司所有职位\n共找到7个职位");
    const std::size_t open = demoOpenPositionCount("561207");
    ASSERT_TRUE(waitFor([&] { return list->dataArr().size() == open; }));
    driver.settle();
    EXPECT_EQ(titleText(*list), "该公司所有职位\n共找到" + std::to_string(open) + "个职位");
    // The loading message must be gone once the list is there.
    EXPECT_FALSE(hudShows("正在获取数据"));
    EXPECT_EQ(backend->lastRequest(kPositions)->value("CompanyId"), "561207");
    EXPECT_EQ(backend->lastRequest(kPositions)->value("PageSize"), "200");

    // Holds the item itself, so the read mark set by the tap can be seen on it afterwards.
    const auto item = list->dataArr()[2];
    EXPECT_FALSE(item->isRead);
    // Selecting the row does two things: it marks the item as read and opens the details with that
    // same object.
    ASSERT_TRUE(driver.selectRow(list->tableView(), 0, 2));
    driver.settle();
    EXPECT_TRUE(item->isRead);
    auto detail =
        std::dynamic_pointer_cast<KQSearchResultDetailController>(driver.navigationController()->topViewController());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->model(), item);
    allAnswersLanded();
}

TEST_F(KQCompanyPagesTest, AllPositionsOf201List200AndARefusalCountsNone) {
    backend->handle(kHomeContacts, kPositions, manyPositions(201));
    auto list = std::make_shared<KQShowAllPositionController>();
    // A new list already has a model of its own, so the ID can be written straight into it.
    list->model()->userId = "561207";
    show(list);
    ASSERT_TRUE(waitFor([&] { return !list->dataArr().empty(); }));
    driver.settle();
    // 201 positions cut by PageSize 200: the title counts the rows received, not those the backend
    // holds.
    EXPECT_EQ(list->dataArr().size(), 200u);
    EXPECT_EQ(titleText(*list), "该公司所有职位\n共找到200个职位");

    refuse(kHomeContacts, kPositions, "没有职位");
    auto refused = std::make_shared<KQShowAllPositionController>();
    refused->model()->userId = "561207";
    show(refused);
    // A refusal is an answer too: it counts as no positions, so the title says 0. Compare the
    // failure below, which leaves the title without a count.
    ASSERT_TRUE(waitFor([&] { return titleText(*refused) == "该公司所有职位\n共找到0个职位"; }));

    failToAnswer(kHomeContacts, kPositions);
    auto failed = std::make_shared<KQShowAllPositionController>();
    failed->model()->userId = "561207";
    show(failed);
    // The third request belongs to this list, after one each from the two lists above.
    ASSERT_TRUE(waitForRequest(kPositions, 3));
    allAnswersLanded();
    EXPECT_EQ(titleText(*failed), "该公司所有职位");
    EXPECT_FALSE(hudShows("正在获取数据"));
}

TEST_F(KQCompanyPagesTest, AllPositionsRowShowsRequirementsDistanceAndBadge) {
    // The distance is read in kilometres. Below one it is shown in metres, 0.35 as 350米; from one
    // on it has a single decimal, 1 as 1.0千米 and 12.26 rounded to 12.3千米. Empty or missing, it is
    // left out together with its separator.
    struct Case {
        std::optional<std::string> distance;
        const char* aptitudes;
    } cases[] = {
        {"0.35", "不限 | 不限 | 未填写 | 350米"},
        {"1", "不限 | 不限 | 未填写 | 1.0千米"},
        {"12.26", "不限 | 不限 | 未填写 | 12.3千米"},
        {"", "不限 | 不限 | 未填写"},
        {std::nullopt, "不限 | 不限 | 未填写"},
    };
    for (const auto& c : cases) {
        auto item = std::make_shared<KQSearResultModel>();
        item->PostName = "起版师";
        item->Payroll = "面议";
        item->Area = "广东-深圳 福田区";
        item->distance = c.distance;
        // An optional holding an empty text still counts as present, so the fourth case has the
        // badge without a distance and only the last one hides it.
        item->DisplayTag = c.distance ? "认证企业" : "";
        auto cell = KQShowAllPositionCell::make();
        cell->setModel(item);
        SCOPED_TRACE(c.aptitudes);
        EXPECT_EQ(cell->aptitudes()->text(), c.aptitudes);
        // The row keeps province and city and drops the district after the space.
        EXPECT_EQ(cell->area()->text(), "广东-深圳");
        EXPECT_EQ(cell->salary()->text(), "面议");
        EXPECT_EQ(item->AcademicRequirements, "不限");
        EXPECT_EQ(item->ExperienceYear, "不限");
        EXPECT_EQ(item->CompanyType, "未填写");
        EXPECT_EQ(cell->tagView()->isHidden(), !c.distance);
        if (c.distance) EXPECT_EQ(cell->tagLabel()->text(), "认证企业");
    }
    // A record with no area at all, which the cases above do not cover.
    auto noArea = std::make_shared<KQSearResultModel>();
    auto cell = KQShowAllPositionCell::make();
    cell->setModel(noArea);
    EXPECT_EQ(cell->area()->text(), "未填写");
}

// --- The recommended companies

TEST_F(KQCompanyPagesTest, FortyFiveCompaniesComeInThreePagesWithTheFirstTimeFlag) {
    auto list = show(std::make_shared<KQRecommendCompanyController>());
    // The first page loads by itself when the screen is shown; only the later ones need the
    // footer.
    ASSERT_TRUE(waitFor([&] { return list->dataArr().size() == 20; }));
    driver.settle();
    EXPECT_EQ(titleText(*list), "更多优秀企业\n共找到45个企业");
    // The flag comes with the first page and is remembered. Later requests must repeat it
    // unchanged, so that all pages belong to the same state of the list.
    const std::string flag = list->creatDateTime();
    EXPECT_FALSE(flag.empty());
    auto footer = list->tableView()->refreshFooter();
    ASSERT_NE(footer, nullptr);
    // Page 2 brings the list from 20 to 40 rows, page 3 adds the last 5. Each page must have
    // landed before the footer is pulled again.
    for (size_t rows : {40u, 45u}) {
        footer->beginRefreshing();
        ASSERT_TRUE(waitFor([&] { return list->dataArr().size() == rows; }));
        driver.settle();
        const auto request = *backend->lastRequest(kCompanies);
        EXPECT_EQ(request.value("CreateDateTime"), flag);
        EXPECT_EQ(request.value("PageIndex"), rows == 40 ? "2" : "3");
        EXPECT_EQ(request.value("PageSize"), "20");
    }
    // With 45 of 45 rows loaded the footer closes, and the count of three shows that no extra
    // request was needed to find the end.
    EXPECT_EQ(footer->state(), ui::RefreshState::NoMoreData);
    EXPECT_EQ(requestCount(kCompanies), 3u);
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 45);

    // A row opens the company's introduction page with its record.
    ASSERT_TRUE(driver.selectRow(list->tableView(), 0, 0));
    driver.settle();
    auto page = std::dynamic_pointer_cast<KQPersonSkipCompanyInfoController>(
        driver.navigationController()->topViewController());
    ASSERT_NE(page, nullptr);
    // The page gets the row's own record object, so what it changes there is changed in the list
    // as well.
    EXPECT_EQ(page->model(), list->dataArr()[0]);
    EXPECT_EQ(page->name()->text(), "深圳金辉珠宝有限公司");
    allAnswersLanded();
}

TEST_F(KQCompanyPagesTest, RefusedLoadMoreWithoutCountEndsTheList) {
    auto list = show(std::make_shared<KQRecommendCompanyController>());
    ASSERT_TRUE(waitFor([&] { return list->dataArr().size() == 20; }));
    driver.settle();
    // The first page was loaded normally; from here on the backend refuses, with an answer that
    // carries no count.
    refuse(kHomeContacts, kCompanies, "服务繁忙");
    auto footer = list->tableView()->refreshFooter();
    footer->beginRefreshing();
    ASSERT_TRUE(waitForHud("没有更多数据了"));
    allAnswersLanded();
    // Without a count the refusal is taken as the end of the list: the footer closes, the rows
    // stay and the page number does not advance.
    EXPECT_EQ(footer->state(), ui::RefreshState::NoMoreData);
    EXPECT_EQ(list->dataArr().size(), 20u);
    EXPECT_EQ(list->loadMorePage(), 2);
}

TEST_F(KQCompanyPagesTest, FailedLoadMoreAsksForTheSamePageAgain) {
    auto list = show(std::make_shared<KQRecommendCompanyController>());
    ASSERT_TRUE(waitFor([&] { return list->dataArr().size() == 20; }));
    driver.settle();
    failToAnswer(kHomeContacts, kCompanies);
    auto footer = list->tableView()->refreshFooter();
    footer->beginRefreshing();
    // Makes sure that the second request really went out, as the checks after it expect almost
    // nothing to have changed.
    ASSERT_TRUE(waitForRequest(kCompanies, 2));
    allAnswersLanded();
    // Unlike after a refusal, the footer is ready to be pulled again, and since the page number is
    // still 2 the next pull asks for the page that was missed.
    EXPECT_EQ(footer->state(), ui::RefreshState::Idle);
    EXPECT_EQ(list->loadMorePage(), 2);
    EXPECT_TRUE(driver.hudTexts().empty());
}

TEST_F(KQCompanyPagesTest, FirstPageFailureCoversTheListUntilAGoodPage) {
    // Set before the screen is shown, so that its very first request already fails.
    failToAnswer(kHomeContacts, kCompanies);
    auto list = show(std::make_shared<KQRecommendCompanyController>());
    ASSERT_TRUE(waitForRequest(kCompanies));
    allAnswersLanded();
    // With no rows to keep, a failed first page is covered by the no-network view.
    EXPECT_NE(driver.findByClassName("NoNetWorkView"), nullptr);

    // A refused first page: empty, the title at 0, no more data without a count.
    refuse(kHomeContacts, kCompanies, "暂无数据");
    // Loads the first page again on the same screen, so the states must replace one another rather
    // than start fresh.
    list->getData();
    ASSERT_TRUE(waitForRequest(kCompanies, 2));
    allAnswersLanded();
    EXPECT_TRUE(list->dataArr().empty());
    // A refused first page without a count still gives the title a number, 0, instead of leaving
    // the line out.
    EXPECT_EQ(titleText(*list), "更多优秀企业\n共找到0个企业");
    EXPECT_EQ(list->tableView()->refreshFooter()->state(), ui::RefreshState::NoMoreData);

    // A good page takes the placeholder away.
    backend->handle(kHomeContacts, kCompanies, [](const sandbox::BackendRequest&) {
        // The nested braces make an array with one object of two fields. Count and timeFlag are
        // put beside the list, at the top level of the answer.
        auto answer = sandbox::envelope("1", "", nlohmann::json::array({{{"userId", "561207"}, {"companyName", "金辉"}}}));
        answer["Count"] = 1;
        answer["timeFlag"] = "2026-12-14 10:00:00";
        return answer;
    });
    list->getData();
    ASSERT_TRUE(waitForRequest(kCompanies, 3));
    allAnswersLanded();
    // Checked on the screen that showed the view before, so this proves its removal and not merely
    // that it never appeared.
    EXPECT_EQ(driver.findByClassName("NoNetWorkView"), nullptr);
    EXPECT_EQ(list->dataArr().size(), 1u);
    // The remembered flag is the answer's timeFlag, taken over as it came.
    EXPECT_EQ(list->creatDateTime(), "2026-12-14 10:00:00");
}

}  // namespace
