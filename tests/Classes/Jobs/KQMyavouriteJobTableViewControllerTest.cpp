/*
 * Drives the favourites list through simulated scrolls, swipes and taps against a sandbox backend,
 * then compares the requests that arrived with the records, rows, footer and messages on screen. A
 * test scripts the backend's answers where it needs its own, opens the screen as a signed-in
 * seeker and waits until the HTTP engine has no transfer left before it reads the result. The
 * helpers share the inherited driver and backend, so the request log covers what was sent since it
 * was last cleared. The last test leaves the screen aside and checks how a cell fills its labels
 * from a record and writes defaults back into it.
 */
#include "Classes/Jobs/KQMyavouriteJobTableViewController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Foundation/KQCustormTabBarController.h"
#include "Classes/Jobs/KQMyFavoriteJobCell.h"
#include "Classes/Jobs/KQSearchResultDetailController.h"
#include "Classes/Kit/models/KQSearResultModel.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/net/HttpEngine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "sandbox/BackendServer.h"
#include "tests/support/AccountScreensFixture.h"

namespace {

using Text = std::optional<std::string>;
// Action names as the backend sees them: they pick the handler to script and tell list requests
// from removals in the log.
constexpr const char* kFavouriteList = "MyCollectionJobs";
constexpr const char* kDelete = "DelMyCollectionJobs";

// A scripted page of `items` favourites, ids "f<first>"...
nlohmann::json favouritesPage(int items, int first = 1) {
    // Made an array explicitly, so that a page of zero items is still a list; a default json value
    // would be null.
    nlohmann::json list = nlohmann::json::array();
    for (int i = first; i < first + items; ++i) {
        list.push_back({{"ID", "f" + std::to_string(i)},
                        {"PostName", "职位" + std::to_string(i)},
                        {"FromCompanyId", "561207"},
                        {"CompanyName", "公司"},
                        {"ApplyCreateDateTime", "2026-12-01 10:00"}});
    }
    return sandbox::envelope("1", "", list);
}

// Starts its tests signed in and with the scene registered, and adds the steps they repeat:
// opening, paging, scripting pages and reading the footer.
class KQMyavouriteJobTableViewControllerTest : public kqx::testing::AccountScreensTest {
  protected:
    void SetUp() override {
        AccountScreensTest::SetUp();
        KQMyavouriteJobTableViewController::registerScene();
        signInAsSeeker();
    }

    // What the personal centre does: makes the scene by name and pushes it.
    std::shared_ptr<KQMyavouriteJobTableViewController> open() {
        // A missing storyboard, an unknown scene or a scene of another type ends in a null return,
        // which the caller's ASSERT_NE reports in place of a crash.
        auto board = ui::Storyboard::storyboardWithName(KQCustormTabBarController::kProfileStoryboard);
        auto screen = std::dynamic_pointer_cast<KQMyavouriteJobTableViewController>(
            board ? board->instantiateViewControllerWithIdentifier(KQMyavouriteJobTableViewController::kScene)
                  : nullptr);
        if (!screen) return nullptr;
        show(std::make_shared<ui::ViewController>());
        return push(screen);
    }

    // Waits in two steps: until the list request has reached the backend, then until no transfer
    // is left. The second wait alone could be over before the request had started. Null means that
    // the screen could not be made or that it never asked for its list.
    std::shared_ptr<KQMyavouriteJobTableViewController> openAnswered() {
        auto screen = open();
        if (!screen || !waitForRequest(kFavouriteList)) return nullptr;
        allAnswersLanded();
        return screen;
    }

    // Settling comes after the wait, so that the screen has taken in the last answer before it is
    // read. ASSERT_TRUE returns from this function only: after a timeout the test is marked
    // failed, but the caller carries on.
    void allAnswersLanded() {
        ASSERT_TRUE(waitFor([] { return net::HttpEngine::shared().transfersUnderWay() == 0; }));
        driver.settle();
    }

    // The list requests in the log's order, without the removals, so size() is the number of pages
    // asked for and back() the latest of them.
    std::vector<sandbox::BackendRequest> pages() {
        std::vector<sandbox::BackendRequest> found;
        for (auto& request : backend->requests())
            if (request.action == kFavouriteList) found.push_back(std::move(request));
        return found;
    }

    // Pulls the list up to its end, which starts the load-more footer.
    bool loadMore(const std::shared_ptr<KQMyavouriteJobTableViewController>& screen) {
        // Counted before the scroll, so that the wait below is for one request more and does not
        // take an earlier page for the new one.
        const size_t before = pages().size();
        auto table = screen->tableView();
        // Back from the end first: a list already at its end (a page that did not come) is
        // pulled up again as a user would.
        if (table->contentOffset().y > 300) driver.scroll(table, -300);
        // driver.scroll takes a distance, not a position: a list at offset 200 whose maximum is
        // 1500 is moved by 1300. The offset is read again here because the line above may have
        // changed it.
        driver.scroll(table, table->maxContentOffset().y - table->contentOffset().y);
        if (!waitForRequest(kFavouriteList, before + 1)) return false;
        allAnswersLanded();
        return true;
    }

    // Answers list requests by the page they ask for, so one script can serve a full page 1 and a
    // short page 2. The handler outlives this call and therefore keeps its own copy of `answer`. A
    // request without a PageIndex reaches it as page 0.
    void scriptPages(std::function<nlohmann::json(int pageIndex)> answer) {
        backend->handle("MemberContacts", kFavouriteList, [answer](const sandbox::BackendRequest& request) {
            return answer(std::stoi(request.valueOr("PageIndex", "0")));
        });
    }

    static ui::RefreshState footerState(const std::shared_ptr<KQMyavouriteJobTableViewController>& screen) {
        return screen->tableView()->refreshFooter()->state();
    }
};

// Runs on the sandbox's own data, which must hold at least 25 and fewer than 40 favourites for
// this seeker: page 1 is full and leaves the footer Idle, page 2 is short of 20 and ends the list.
TEST_F(KQMyavouriteJobTableViewControllerTest, TheDemoSeekersFavouritesComeTwentyAPage) {
    auto screen = openAnswered();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->title(), "我收藏的职位");
    ASSERT_EQ(screen->dataArr().size(), 20u);
    auto sent = pages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].valueOr("OperateType"), "more");
    // The fallback "(absent)" tells a field that was sent empty from one that was not sent; this
    // one has to be sent, and empty.
    EXPECT_EQ(sent[0].valueOr("CreateDateTime", "(absent)"), "");
    EXPECT_EQ(sent[0].valueOr("PageIndex"), "1");
    EXPECT_EQ(sent[0].valueOr("PageSize"), "20");
    EXPECT_EQ(footerState(screen), ui::RefreshState::Idle);

    ASSERT_TRUE(loadMore(screen));
    EXPECT_EQ(pages().back().valueOr("PageIndex"), "2");
    EXPECT_EQ(pages().back().valueOr("CreateDateTime", "(absent)"), "");
    EXPECT_GE(screen->dataArr().size(), 25u);
    EXPECT_EQ(screen->PageIndex(), 2);
    EXPECT_EQ(footerState(screen), ui::RefreshState::NoMoreData);
    for (const auto& item : screen->dataArr()) EXPECT_EQ(item->IsCollect, "True");
}

// A full page does not show whether it was the last, so 20 records leave the footer Idle. It takes
// the empty page 2 to end the list, and that page must add no record.
TEST_F(KQMyavouriteJobTableViewControllerTest, ExactlyTwentyFavouritesOfferMoreThenStop) {
    scriptPages([](int index) { return index == 1 ? favouritesPage(20) : favouritesPage(0); });
    auto screen = openAnswered();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->dataArr().size(), 20u);
    EXPECT_EQ(footerState(screen), ui::RefreshState::Idle);
    ASSERT_TRUE(loadMore(screen));
    EXPECT_EQ(screen->dataArr().size(), 20u);
    EXPECT_EQ(footerState(screen), ui::RefreshState::NoMoreData);
    // No more asking.
    const size_t asked = pages().size();
    // The same pull as in loadMore, done by hand because loadMore waits for a new request and here
    // none may come.
    auto table = screen->tableView();
    driver.scroll(table, table->maxContentOffset().y - table->contentOffset().y);
    allAnswersLanded();
    EXPECT_EQ(pages().size(), asked);
}

// A page that is missed must not move PageIndex on. The request carries 2, but the screen stays at
// 1 with its 20 records and an Idle footer, so the next pull asks for page 2 again instead of
// skipping to 3.
TEST_F(KQMyavouriteJobTableViewControllerTest, AFailedOrRefusedPageTwoIsAskedForAgain) {
    for (const char* miss : {"fail", "refuse"}) {
        SCOPED_TRACE(miss);
        // The first round's requests would otherwise satisfy the wait in openAnswered before the
        // new screen has asked for anything.
        backend->clearRequests();
        // Page n starts at id (n - 1) * 20 + 1, so page 1 is f1 to f20 and page 2 starts at f21.
        scriptPages([](int index) { return favouritesPage(20, (index - 1) * 20 + 1); });
        auto screen = openAnswered();
        ASSERT_NE(screen, nullptr);
        if (std::string(miss) == "fail")
            failToAnswer("MemberContacts", kFavouriteList);
        else
            refuse("MemberContacts", kFavouriteList, "服务器繁忙");
        ASSERT_TRUE(loadMore(screen));
        // Without an answer the screen shows its own no-network text; a refusal shows the message
        // the backend sent.
        EXPECT_TRUE(waitForHud(std::string(miss) == "fail" ? KQProgressHUD::kNotNetWorkText : "服务器繁忙"));
        EXPECT_EQ(pages().back().valueOr("PageIndex"), "2");
        EXPECT_EQ(screen->PageIndex(), 1);
        EXPECT_EQ(screen->dataArr().size(), 20u);
        EXPECT_EQ(footerState(screen), ui::RefreshState::Idle);

        // Page 2 now comes with five records, f21 to f25. Index 20 holding f21 shows that they
        // were appended right after the first 20, with nothing repeated or left out.
        scriptPages([](int index) { return favouritesPage(index == 2 ? 5 : 20, (index - 1) * 20 + 1); });
        ASSERT_TRUE(loadMore(screen));
        EXPECT_EQ(pages().back().valueOr("PageIndex"), "2");
        ASSERT_EQ(screen->dataArr().size(), 25u);
        EXPECT_EQ(screen->dataArr()[20]->ID, "f21");
        EXPECT_EQ(footerState(screen), ui::RefreshState::NoMoreData);
    }
}

// The two causes look different on screen: a refusal shows the backend's message in the HUD, no
// answer at all brings up a NoNetWorkView. Neither leaves a record in the list.
TEST_F(KQMyavouriteJobTableViewControllerTest, AFirstPageThatDoesNotComeSaysWhy) {
    refuse("MemberContacts", kFavouriteList, "用户验证失败");
    auto screen = open();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(waitForHud("用户验证失败"));
    allAnswersLanded();
    EXPECT_TRUE(screen->dataArr().empty());

    failToAnswer("MemberContacts", kFavouriteList);
    screen = open();
    ASSERT_TRUE(waitFor([&] { return driver.findByClassName("NoNetWorkView", true) != nullptr; }));
    EXPECT_TRUE(screen->dataArr().empty());
}

// A swiped row goes before the backend has answered. A refusal or a lost request puts it back
// where it was, an accepted removal leaves it gone: of f1 to f5 with row 2 swiped, index 2 ends up
// as f3 or as f4.
TEST_F(KQMyavouriteJobTableViewControllerTest, ARemovalTheBackendDoesNotTakeComesBack) {
    struct Case {
        const char* name;
        const char* answer;  // "ok", "refuse", "fail"
        const char* hud;     // "" for none
        bool comesBack;
    } cases[] = {
        {"refused", "refuse", "该职位不在您的收藏中", true},
        // A refusal without a message used to show an empty error.
        {"refused without a message", "refuse silently", KQProgressHUD::kNotNetWorkText, true},
        {"no network", "fail", KQProgressHUD::kNotNetWorkText, true},
        {"accepted", "ok", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scriptPages([](int index) { return favouritesPage(index == 1 ? 5 : 0); });
        const std::string answer = c.answer;
        // One of these four conditions holds for a case and sets how its removal is answered, in
        // place of what the case before had set.
        if (answer == "ok")
            backend->handle("MemberContacts", kDelete,
                            [](const sandbox::BackendRequest&) { return sandbox::envelope("1", "取消收藏成功"); });
        if (answer == "refuse") refuse("MemberContacts", kDelete, "该职位不在您的收藏中");
        if (answer == "fail") failToAnswer("MemberContacts", kDelete);
        if (answer == "refuse silently") refuse("MemberContacts", kDelete, "");
        auto screen = openAnswered();
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(screen->dataArr().size(), 5u);
        auto table = screen->tableView();
        // The answer waits at the server until the row has been seen gone.
        backend->holdAnswers([](const sandbox::BackendRequest& request) { return request.action == kDelete; });
        ASSERT_TRUE(driver.swipeToDelete(table, 0, 2));
        // Gone at once.
        EXPECT_EQ(screen->dataArr().size(), 4u);
        EXPECT_EQ(table->numberOfRowsInSection(0), 4);
        // The removal has to have arrived before the held answers are let go.
        ASSERT_TRUE(waitForRequest(kDelete));
        backend->releaseHeld();
        // Row 2 is the third record, so the id sent must be f3 and not that of the row which moved
        // up into its place.
        EXPECT_EQ(backend->lastRequest(kDelete)->valueOr("PositionManagementId"), "f3");
        if (*c.hud) EXPECT_TRUE(waitForHud(c.hud));
        allAnswersLanded();
        ASSERT_EQ(screen->dataArr().size(), c.comesBack ? 5u : 4u);
        EXPECT_EQ(table->numberOfRowsInSection(0), c.comesBack ? 5 : 4);
        EXPECT_EQ(screen->dataArr()[2]->ID, c.comesBack ? "f3" : "f4");
        backend->clearRequests();
    }
}

// Two removals refused used to come back swapped when the upper one's answer landed first.
TEST_F(KQMyavouriteJobTableViewControllerTest, TwoRefusedRemovalsComeBackInTheirOwnPlaces) {
    scriptPages([](int index) { return favouritesPage(index == 1 ? 5 : 0); });
    refuse("MemberContacts", kDelete, "该职位不在您的收藏中");
    auto screen = openAnswered();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->dataArr().size(), 5u);
    auto table = screen->tableView();
    // f1 and then f2 leave from row 0, so the index a row left from is not enough to restore the
    // order: f1 put back at 0 and then f2 at 0 would give f2, f1, f3.
    ASSERT_TRUE(removeTopRowTwiceAnsweredInOrder(table, kDelete, "PositionManagementId", "f1"));
    std::vector<std::string> shown;
    for (const auto& record : screen->dataArr()) shown.push_back(record->ID.value_or(""));
    EXPECT_EQ(shown, (std::vector<std::string>{"f1", "f2", "f3", "f4", "f5"}));
    EXPECT_EQ(table->numberOfRowsInSection(0), 5);
}

// One button switches both ways. Its title is read from the item and also looked for on screen, so
// a title that changed without being redrawn fails.
TEST_F(KQMyavouriteJobTableViewControllerTest, EditTogglesTheTableAndTheTitle) {
    auto screen = openAnswered();
    ASSERT_NE(screen, nullptr);
    auto item = screen->navigationItem().rightBarButtonItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->title, "编辑");
    item->press();
    EXPECT_TRUE(screen->tableView()->isEditing());
    EXPECT_EQ(item->title, "完成");
    EXPECT_TRUE(driver.hasText("完成"));
    item->press();
    EXPECT_FALSE(screen->tableView()->isEditing());
    EXPECT_EQ(item->title, "编辑");
    EXPECT_TRUE(driver.hasText("编辑"));
}

TEST_F(KQMyavouriteJobTableViewControllerTest, ARowOpensThePositionPageWithTheListsRecord) {
    auto screen = openAnswered();
    ASSERT_NE(screen, nullptr);
    // Row 1 and not row 0, so that a page opened with the first record whichever row was tapped
    // would be noticed.
    ASSERT_TRUE(driver.selectRow(screen->tableView(), 0, 1));
    driver.settle();
    auto detail = std::dynamic_pointer_cast<KQSearchResultDetailController>(
        driver.navigationController()->topViewController());
    ASSERT_NE(detail, nullptr);
    // Compares pointers: the page must hold the list's own record, not an equal copy, so a change
    // made to it on one screen is there on the other.
    EXPECT_EQ(detail->model(), screen->dataArr()[1]);
    // A favourite: the page's favourite button starts disabled.
    EXPECT_FALSE(detail->scBtn()->isEnabled());
}

// setModel also changes the record it is given. The distance counts in kilometres, so 0.35 reads
// 350米 and 12.34 reads 12.3千米, and the area is cut at its first space.
TEST_F(KQMyavouriteJobTableViewControllerTest, TheCellWritesItsDefaultsIntoTheRecord) {
    struct Case {
        const char* name;
        // std::nullopt stands for a field the record lacks and "" for one that came empty; both
        // lead to the same default text.
        Text education, experience, companyType, distance, area, tag;
        const char* aptitudes;
        const char* areaText;
        bool tagShown;
    } cases[] = {
        {"all empty", "", "", "", std::nullopt, std::nullopt, "", "不限 | 不限 | 未填写", "未填写", false},
        {"near", "大专", "3年", "民营企业", "0.35", "广东-深圳 罗湖区 水贝", "认证企业",
         "大专 | 3年 | 民营企业 | 350米", "广东-深圳", true},
        {"far", std::nullopt, "1年", "三资企业", "12.34", "上海-上海", std::nullopt, "不限 | 1年 | 三资企业 | 12.3千米",
         "上海-上海", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto item = std::make_shared<KQSearResultModel>();
        item->PostName = "起版师";
        item->ApplyCreateDateTime = "2026-12-01 09:30";
        item->AcademicRequirements = c.education;
        item->ExperienceYear = c.experience;
        item->CompanyType = c.companyType;
        item->distance = c.distance;
        item->Area = c.area;
        item->DisplayTag = c.tag;
        auto cell = KQMyFavoriteJobCell::make();
        cell->setModel(item);
        EXPECT_EQ(cell->positionName()->text(), "起版师(2026-12-01 09:30)");
        EXPECT_EQ(cell->aptitudes()->text(), c.aptitudes);
        EXPECT_EQ(cell->area()->text(), c.areaText);
        EXPECT_EQ(cell->responsibility()->text(), "");
        // The tag shows only when it has text; an empty one and a missing one both hide it.
        EXPECT_EQ(cell->tagView()->isHidden(), !c.tagShown);
        // These hold even where the case started with an empty or missing value, because the
        // default was written into the record and not just into the label.
        EXPECT_FALSE(item->AcademicRequirements.value_or("").empty());
        EXPECT_FALSE(item->ExperienceYear.value_or("").empty());
        EXPECT_FALSE(item->CompanyType.value_or("").empty());
    }
}

}  // namespace
