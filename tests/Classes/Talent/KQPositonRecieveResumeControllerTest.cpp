// The resumes received for one position, against the backend on loopback.
#include "Classes/Talent/KQPositonRecieveResumeController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/models/KQReceiveResumeModel.h"
#include "Classes/Kit/request/NSString+DesUtilities.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Talent/KQPositonRecieveResumeCell.h"
#include "Classes/Talent/KQResumeDetailsController.h"
#include "Classes/Talent/TalentScenes.h"
#include "platform/base/RecordMapper.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "sandbox/BackendServer.h"
#include "tests/support/AccountScreensFixture.h"

namespace {

constexpr const char* kPositionResumes = "GetResumePersonalInfo";
constexpr const char* kPositionId = "90001";

// A scripted page of `items` resumes, user ids "u<first>"..., the first `unread` of them unread.
nlohmann::json positionPage(int items, int first = 1, int unread = 0,
                            const char* timeFlag = "2026-12-02 09:00:00") {
    nlohmann::json list = nlohmann::json::array();
    // The index runs from `first`, and i - first counts from zero, so the unread rows come at the
    // top whatever the ids are: positionPage(5, 1, 3) makes u1 to u5 with u1, u2 and u3 unread.
    for (int i = first; i < first + items; ++i)
        list.push_back({{"UserId", "u" + std::to_string(i)},
                        {"RealName", "求职者" + std::to_string(i)},
                        {"EnterpriseUnreadStatus", i - first < unread},
                        {"CreateDateTime", "2026-12-01"}});
    auto answer = sandbox::envelope("1", "", list);
    // timeFlag sits beside the list in the answer, not inside a row. The screen sends it back as
    // CreateDateTime when it asks for the next page, which is how the paging test recognises the
    // anchor.
    answer["timeFlag"] = timeFlag;
    return answer;
}

// Opens the screen as a signed-in company and drives it by pull, drag and row taps. Tests read the
// outcome from three places: the backend's request log through pages(), the screen's own rows and
// states, and the counts collected in `reported`.
class KQPositonRecieveResumeControllerTest : public kqx::testing::AccountScreensTest {
  protected:
    void SetUp() override {
        AccountScreensTest::SetUp();
        registerTalentScenes();
        signIn(kCompanyId, "1");
    }

    // What the posted positions list does: make the screen by name, hand it the position and the
    // block, push it.
    std::shared_ptr<KQPositonRecieveResumeController> open() {
        auto board = ui::Storyboard::storyboardWithName(KQShowsPositionResumes::kStoryboard);
        // A storyboard that is not found and an initial controller of another class both end as
        // nullptr here, so a test stops at its ASSERT_NE instead of using a wrong screen.
        auto screen = std::dynamic_pointer_cast<KQPositonRecieveResumeController>(
            board ? board->instantiateInitialViewController() : nullptr);
        if (!screen) return nullptr;
        screen->setID(kPositionId);
        // Keeps the reports in the order they come, so a test can compare the whole vector and
        // notice a report too many as well as a wrong count.
        screen->setNeedsRefreshData([this](long unread) { reported.push_back(unread); });
        // A plain controller goes underneath first, so the screen has something to go back to when
        // leave() taps back.
        show(std::make_shared<ui::ViewController>());
        return push(screen);
    }

    std::shared_ptr<KQPositonRecieveResumeController> openAnswered() {
        auto screen = open();
        if (!screen || !waitForRequest(kPositionResumes)) return nullptr;
        allAnswersLanded();
        return screen;
    }

    // Keeps the log's order, so back() is the latest page asked for. The result is a new vector at
    // each call, so copy an element that has to outlast the statement.
    std::vector<sandbox::BackendRequest> pages() {
        std::vector<sandbox::BackendRequest> found;
        for (auto& request : backend->requests())
            if (request.action == kPositionResumes) found.push_back(std::move(request));
        return found;
    }

    // Can be called again in the middle of a test to change the later answers. A request without
    // PageIndex is passed on as page 0, which gives std::stoi digits to read.
    void scriptPages(
        std::function<nlohmann::json(const sandbox::BackendRequest& request, int pageIndex)> answer) {
        backend->handle("MemberContacts", kPositionResumes, [answer](const sandbox::BackendRequest& request) {
            return answer(request, std::stoi(request.valueOr("PageIndex", "0")));
        });
    }

    // Counts before dragging, because the log still holds the earlier pages: with one request
    // logged, it waits for the second. False means that the drag asked for nothing or its request
    // did not arrive.
    bool loadMore(const std::shared_ptr<KQPositonRecieveResumeController>& screen) {
        const size_t before = pages().size();
        dragToEnd(screen->tableView());
        if (!waitForRequest(kPositionResumes, before + 1)) return false;
        allAnswersLanded();
        return true;
    }

    // What the pull asks for depends on the list: with rows loaded it sends OperateType "new",
    // after a failed first load it asks for page 1 with "more".
    bool pull(const std::shared_ptr<KQPositonRecieveResumeController>& screen) {
        const size_t before = pages().size();
        screen->tableView()->refreshHeader()->beginRefreshing();
        if (!waitForRequest(kPositionResumes, before + 1)) return false;
        allAnswersLanded();
        return true;
    }

    // Leaves the screen back to the position list.
    void leave() {
        // ASSERT_TRUE returns from leave() alone, not from the test that called it, and needs a
        // void function to do so.
        ASSERT_TRUE(driver.tapBack());
        driver.settle();
    }

    static ui::RefreshState footerState(const std::shared_ptr<KQPositonRecieveResumeController>& screen) {
        return screen->tableView()->refreshFooter()->state();
    }

    std::vector<long> reported;
};

TEST_F(KQPositonRecieveResumeControllerTest, ThePositionsResumesComeTwentyAPageAnchoredAtTheFirst) {
    scriptPages([](const sandbox::BackendRequest&, int page) {
        // Page 1 gives u1 to u20, and page 2 starts at (2 - 1) * 20 + 1 = 21, so u21 to u25: one
        // full page, then a short one that ends the list.
        return positionPage(page == 1 ? 20 : 5, (page - 1) * 20 + 1);
    });
    auto screen = openAnswered();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->title(), "收到的简历");
    ASSERT_EQ(screen->dataArr().size(), 20u);
    const auto first = pages().at(0);
    EXPECT_EQ(first.valueOr("PositionManagementId"), kPositionId);
    EXPECT_EQ(first.valueOr("OperateType"), "more");
    // The default tells an empty field from a missing one: the first request must carry
    // CreateDateTime with nothing in it, since no answer has set an anchor yet.
    EXPECT_EQ(first.valueOr("CreateDateTime", "(absent)"), "");
    EXPECT_EQ(first.valueOr("PageIndex"), "1");
    EXPECT_EQ(first.valueOr("PageSize"), "20");
    EXPECT_EQ(footerState(screen), ui::RefreshState::Idle);

    ASSERT_TRUE(loadMore(screen));
    const auto more = pages().back();
    EXPECT_EQ(more.valueOr("OperateType"), "more");
    EXPECT_EQ(more.valueOr("CreateDateTime"), "2026-12-02 09:00:00");
    EXPECT_EQ(more.valueOr("PageIndex"), "2");
    EXPECT_EQ(screen->dataArr().size(), 25u);
    EXPECT_EQ(footerState(screen), ui::RefreshState::NoMoreData);

    // A pull asks for what is newer, on top.
    scriptPages([](const sandbox::BackendRequest&, int) { return positionPage(2, 100); });
    ASSERT_TRUE(pull(screen));
    EXPECT_EQ(pages().back().valueOr("OperateType"), "new");
    EXPECT_EQ(pages().back().valueOr("PageIndex"), "2");
    // The 2 newer rows join the 25 held and go in front, so index 0 is u100, the first id of
    // positionPage(2, 100).
    ASSERT_EQ(screen->dataArr().size(), 27u);
    EXPECT_EQ(screen->dataArr()[0]->UserId, "u100");
}

// Both refusals carry the code "0" and differ in Count: at 0 the backend's own message shows, at 3
// the screen shows its own text in place of the "x" it was sent.
TEST_F(KQPositonRecieveResumeControllerTest, ShortPagesAndRefusedFirstPages) {
    struct Case {
        const char* name;
        nlohmann::json answer;
        size_t rows;
        const char* message;
    } cases[] = {
        {"seven resumes", positionPage(7), 7, nullptr},
        {"none at all",
         [] {
             auto a = sandbox::envelope("0", "没有找到简历哦");
             a["Count"] = 0;
             return a;
         }(),
         0, "没有找到简历哦"},
        {"none newer",
         [] {
             auto a = sandbox::envelope("0", "x");
             a["Count"] = 3;
             return a;
         }(),
         0, "暂时没有新简历，请稍后再试"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto answer = c.answer;
        scriptPages([answer](const sandbox::BackendRequest&, int) { return answer; });
        auto screen = open();
        ASSERT_NE(screen, nullptr);
        // The message is awaited before the request and the rows are checked, as a HUD text goes
        // away by itself.
        if (c.message) EXPECT_TRUE(waitForHud(c.message));
        ASSERT_TRUE(waitForRequest(kPositionResumes));
        allAnswersLanded();
        EXPECT_EQ(screen->dataArr().size(), c.rows);
        EXPECT_EQ(footerState(screen), ui::RefreshState::NoMoreData);
        // Without this the next case's waitForRequest would be met by the request this one left in
        // the log.
        backend->clearRequests();
    }
}

TEST_F(KQPositonRecieveResumeControllerTest, AnOpenedRowLosesItsDotAndLeavingReportsTheUnread) {
    // u1 to u3 are unread. Opening u1 takes one off, so 3 - 1 = 2 is what both hiding the list and
    // leaving it report.
    scriptPages([](const sandbox::BackendRequest&, int) { return positionPage(5, 1, 3); });
    auto screen = openAnswered();
    ASSERT_NE(screen, nullptr);
    auto cell = std::dynamic_pointer_cast<KQPositonRecieveResumeCell>(
        screen->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_FALSE(cell->redDot()->isHidden());

    ASSERT_TRUE(driver.selectRow(screen->tableView(), 0, 0));
    driver.settle();
    auto details = std::dynamic_pointer_cast<KQResumeDetailsController>(
        driver.navigationController()->topViewController());
    ASSERT_NE(details, nullptr);
    // Compares pointers: the details page holds the list's own record, so a change made to it
    // there is seen by the list.
    EXPECT_EQ(details->model(), screen->dataArr()[0]);
    EXPECT_EQ(details->positionId(), kPositionId);
    EXPECT_TRUE(details->isShowInterviewInfo());
    // The push hid the list: three were unread as it went.
    EXPECT_EQ(reported, (std::vector<long>{2}));
    allAnswersLanded();

    ASSERT_TRUE(driver.tapBack());
    driver.settle();
    cell = std::dynamic_pointer_cast<KQPositonRecieveResumeCell>(
        screen->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->redDot()->isHidden());
    leave();
    EXPECT_EQ(reported, (std::vector<long>{2, 2}));
}

// A list whose first page never came used to report 0 unread on leaving, hiding the position's
// real count: at the first load, and at the reload after a state changed in the details (the list
// had come once, and its emptied rows were taken for the position's).
TEST_F(KQPositonRecieveResumeControllerTest, AListWhoseFirstPageNeverCameReportsNothing) {
    const std::function<void()> offline = [this] { failToAnswer("MemberContacts", kPositionResumes); };
    const std::function<void()> refused = [this] { refuse("MemberContacts", kPositionResumes, "系统繁忙"); };
    struct Case {
        const char* name;
        bool afterStateChange;
        std::function<void()> script;
    } cases[] = {
        {"offline", false, offline},
        {"refused", false, refused},
        {"offline after a state change", true, offline},
        {"refused after a state change", true, refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reported.clear();
        std::vector<long> reportedBefore;
        std::shared_ptr<KQPositonRecieveResumeController> screen;
        if (c.afterStateChange) {
            scriptPages([](const sandbox::BackendRequest&, int) { return positionPage(5, 1, 3); });
            screen = openAnswered();
            ASSERT_NE(screen, nullptr);
            ASSERT_TRUE(driver.selectRow(screen->tableView(), 0, 0));
            driver.settle();
            auto details = std::dynamic_pointer_cast<KQResumeDetailsController>(
                driver.navigationController()->topViewController());
            ASSERT_NE(details, nullptr);
            ASSERT_TRUE(allAnswersLanded());
            ASSERT_TRUE(details->needsRefreshData());
            // Runs the block the list handed to the details page, as a state change there would.
            // The list loads again when it comes back into view, so there is still time to script
            // the failure.
            details->needsRefreshData()();
            // The push of the details hid the list while it held its page.
            reportedBefore = {2};
            // The script goes in after the first page has landed and before the tap back, so the
            // reload fails and the first load does not.
            c.script();
            const size_t asked = pages().size();
            ASSERT_TRUE(driver.tapBack());
            driver.settle();
            ASSERT_TRUE(waitForRequest(kPositionResumes, asked + 1));
            ASSERT_TRUE(allAnswersLanded());
        } else {
            c.script();
            screen = openAnswered();
            ASSERT_NE(screen, nullptr);
        }
        EXPECT_TRUE(screen->dataArr().empty());
        leave();
        // Leaving adds nothing: the vector stays empty after a failed first load, and stays {2}
        // after a failed reload.
        EXPECT_EQ(reported, reportedBefore);
        answerAsDemo();
    }
}

// A first load that did not arrive used to raise the load-more page all the same, so that the
// first load-more after a good retry skipped page 2; and it left the header spinning.
TEST_F(KQPositonRecieveResumeControllerTest, AfterAnOfflineFirstLoadARetryPagesOnFromTwo) {
    failToAnswer("MemberContacts", kPositionResumes);
    auto screen = openAnswered();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->tableView()->refreshHeader()->state(), ui::RefreshState::Idle);
    EXPECT_NE(driver.findByClassName("NoNetWorkView"), nullptr);
    // The page number rises when a page arrives, not when it is asked for, so a failed load leaves
    // it at 1.
    EXPECT_EQ(screen->loadMorePage(), 1);

    scriptPages(
        [](const sandbox::BackendRequest&, int page) { return positionPage(20, (page - 1) * 20 + 1); });
    ASSERT_TRUE(pull(screen));
    EXPECT_EQ(pages().back().valueOr("OperateType"), "more");
    EXPECT_EQ(pages().back().valueOr("PageIndex"), "1");
    EXPECT_EQ(driver.findByClassName("NoNetWorkView"), nullptr);
    ASSERT_TRUE(loadMore(screen));
    EXPECT_EQ(pages().back().valueOr("PageIndex"), "2");
    EXPECT_EQ(screen->dataArr().size(), 40u);
}

// A page asked before the list started over (a state changed in the details) used to land after
// the new first page.
TEST_F(KQPositonRecieveResumeControllerTest,
       AStateChangedInTheDetailsReloadsFromPageOneDroppingOlderAnswers) {
    scriptPages(
        [](const sandbox::BackendRequest&, int page) { return positionPage(20, (page - 1) * 20 + 1); });
    auto screen = openAnswered();
    ASSERT_NE(screen, nullptr);
    backend->holdAnswers(
        [](const sandbox::BackendRequest& request) { return request.action == kPositionResumes; });
    dragToEnd(screen->tableView());
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
    EXPECT_EQ(pages().back().valueOr("PageIndex"), "2");

    ASSERT_TRUE(driver.selectRow(screen->tableView(), 0, 1));
    driver.settle();
    auto details = std::dynamic_pointer_cast<KQResumeDetailsController>(
        driver.navigationController()->topViewController());
    ASSERT_NE(details, nullptr);
    ASSERT_TRUE(details->needsRefreshData());
    details->needsRefreshData()();
    ASSERT_TRUE(driver.tapBack());
    driver.settle();
    // Two held answers now: the old page 2 and the new page 1. The rows were emptied without
    // waiting for either.
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 2; }));
    EXPECT_TRUE(screen->dataArr().empty());
    EXPECT_EQ(pages().back().valueOr("PageIndex"), "1");
    EXPECT_EQ(pages().back().valueOr("OperateType"), "more");
    EXPECT_EQ(pages().back().valueOr("CreateDateTime", "(absent)"), "");
    // Both answers go out together. Had the old page 2 been taken, the list would hold u21 to u40
    // as well; 20 rows ending in u20 show that it was dropped.
    backend->releaseHeld();
    allAnswersLanded();
    ASSERT_EQ(screen->dataArr().size(), 20u);
    EXPECT_EQ(screen->dataArr().back()->UserId, "u20");
    EXPECT_EQ(screen->loadMorePage(), 2);
}

// The province is the part of NativeLand before the dash, with a space put in front: "广东省-深圳市 宝安区"
// gives " 广东省". A value without a dash is kept whole, and a missing one leaves just the space.
// Gender "1" reads 男, while "0" and a missing value read 女.
TEST_F(KQPositonRecieveResumeControllerTest, ARowShowsTheProvinceAgeAndDayAsTheRecordHoldsThem) {
    struct Case {
        const char* name;
        nlohmann::json entry;
        const char* province;
        const char* gender;
    } cases[] = {
        {"province, city and district",
         {{"NativeLand", "广东省-深圳市 宝安区"}, {"gender", "1"}},
         " 广东省",
         "男"},
        {"one word", {{"NativeLand", "上海"}, {"Gender", "0"}}, " 上海", "女"},
        {"nothing", nlohmann::json::object(), " ", "女"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto entry = c.entry;
        entry.update({{"PostName", "珠宝设计师"},
                      {"RealName", "王芳"},
                      {"Birthday", "1990-01-01"},
                      {"WorkYears", "3年"},
                      {"EducationalBackground", "本科"},
                      {"Salary", "8000元/月"},
                      {"CreateDateTime", "2026-12-01 10:00:00"},
                      {"DisposeStatus", "已查看"},
                      {"EnterpriseUnreadStatus", true}});
        auto record =
            std::make_shared<KQReceiveResumeModel>(base::recordFromJson<KQReceiveResumeModel>(entry));
        auto cell = KQPositonRecieveResumeCell::make();
        cell->setModel(record);
        EXPECT_EQ(cell->NativeLand()->titleForState(ui::ControlStateNormal), c.province);
        EXPECT_EQ(cell->gender()->text(), c.gender);
        // The expected age comes from the same helper, because a number written here would be out
        // of date after the next birthday.
        EXPECT_EQ(cell->age()->text(), std::to_string(Des::age("1990-01-01")) + "岁");
        EXPECT_EQ(cell->time()->text(), "2026-12-01 10:00:00");
        EXPECT_EQ(cell->Salary()->text(), "期望薪资：8000元/月");
        EXPECT_EQ(cell->status()->text(), "【已查看】");
        EXPECT_EQ(cell->WorkYears()->titleForState(ui::ControlStateNormal), " 3年");
        EXPECT_FALSE(cell->redDot()->isHidden());
    }
}

}  // namespace
