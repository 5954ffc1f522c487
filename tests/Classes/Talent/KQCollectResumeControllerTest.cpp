/*
 * Drives the collected-resumes list as a signed-in company and checks it against a backend whose
 * answers a test can script, hold or fail. The fixture opens the screen, waits until the list
 * request was seen and no transfer is left, then the tests compare rows, footer, notices and
 * recorded requests. Scripts have to be in place before the screen opens, because opening it
 * already asks for page 1. The request has to be seen before the wait for idle transfers, since
 * that count is also zero before anything is sent.
 */
#include "Classes/Talent/KQCollectResumeController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Kit/forms/KQArrayConst.h"
#include "Classes/Kit/models/KQReceiveResumeModel.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Talent/KQCollectResumeCell.h"
#include "Classes/Talent/KQResumeInfoController.h"
#include "platform/base/RecordMapper.h"
#include "platform/net/HttpEngine.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/TableView.h"
#include "sandbox/BackendServer.h"
#include "tests/support/AccountScreensFixture.h"

namespace {

constexpr const char* kCollectedList = "MyCollectionCVInfos";
constexpr const char* kCollectedDelete = "DelMyCollectionCVInfos";

// A scripted page of `items` collected resumes, user ids "u<first>"...
nlohmann::json collectedPage(int items, int first = 1) {
    // Made an array explicitly, because a default json value is null: with `items` 0 the loop adds
    // nothing and the answer still carries an empty list.
    nlohmann::json list = nlohmann::json::array();
    // Ids run on from `first`, so collectedPage(20, 21) gives "u21" to "u40" and two pages can be
    // told apart.
    for (int i = first; i < first + items; ++i)
        list.push_back({{"UserId", "u" + std::to_string(i)},
                        {"RealName", "求职者" + std::to_string(i)},
                        {"CreateDateTime", "2026-12-01 10:00:00"}});
    auto answer = sandbox::envelope("1", "", list);
    answer["timeFlag"] = "2026-12-02 09:00:00";
    return answer;
}

class KQCollectResumeControllerTest : public kqx::testing::AccountScreensTest {
  protected:
    void SetUp() override {
        AccountScreensTest::SetUp();
        // The resume page is registered here because selecting a row pushes it.
        KQResumeInfoController::registerStoryboard();
        signIn(kCompanyId, "1");
    }

    // Returns without waiting for the list answer, which suits a test whose first request fails;
    // the others go through openAnswered().
    std::shared_ptr<KQCollectResumeController> open() {
        auto root = show(std::make_shared<ui::ViewController>());
        auto screen = KQCollectResumeController::open(*root);
        driver.settle();
        return screen;
    }

    std::shared_ptr<KQCollectResumeController> openAnswered() {
        auto screen = open();
        // Null tells the caller that no list request came; callers assert on it before they touch
        // the screen.
        if (!waitForRequest(kCollectedList)) return nullptr;
        landed();
        return screen;
    }

    // Void because ASSERT_TRUE leaves by a plain return. That return ends this helper alone: on a
    // timeout the test is marked failed, but the caller carries on.
    void landed() {
        // The count belongs to the shared engine, so this waits for whatever else is under way
        // too, not just for the list.
        ASSERT_TRUE(waitFor([] { return net::HttpEngine::shared().transfersUnderWay() == 0; }));
        driver.settle();
    }

    // Filters the backend's record down to the list requests; tests read size() as how many were
    // sent and back() as the latest.
    std::vector<sandbox::BackendRequest> pages() {
        std::vector<sandbox::BackendRequest> found;
        for (auto& request : backend->requests())
            if (request.action == kCollectedList) found.push_back(std::move(request));
        return found;
    }

    bool loadMore(const std::shared_ptr<KQCollectResumeController>& screen) {
        // Counted before scrolling, so that the wait below is met by a new request and not by an
        // earlier page.
        const size_t before = pages().size();
        auto table = screen->tableView();
        // A table already at its end would get a scroll of zero. At offset 900 of 900 this goes
        // back to 600 first, and the next line then moves a real 300 down to the end.
        if (table->contentOffset().y > 300) driver.scroll(table, -300);
        driver.scroll(table, table->maxContentOffset().y - table->contentOffset().y);
        if (!waitForRequest(kCollectedList, before + 1)) return false;
        landed();
        return true;
    }

    void scriptPages(std::function<nlohmann::json(int pageIndex)> answer) {
        // `answer` is captured by value because the handler stays with the backend after this
        // function has returned.
        backend->handle("MemberContacts", kCollectedList, [answer](const sandbox::BackendRequest& request) {
            // A request without a page index reaches the script as 0, which is not a page the
            // screen asks for, as its numbering starts at 1.
            return answer(std::stoi(request.valueOr("PageIndex", "0")));
        });
    }

    static ui::RefreshState footerState(const std::shared_ptr<KQCollectResumeController>& screen) {
        return screen->tableView()->refreshFooter()->state();
    }
};

TEST_F(KQCollectResumeControllerTest, TheDemoCompanysCollectionComesTwentyAPageAnchoredAtTheFirst) {
    auto screen = openAnswered();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->title(), "收藏的简历");
    ASSERT_EQ(screen->dataArr().size(), 20u);
    auto sent = pages();
    ASSERT_EQ(sent.size(), 1u);
    // The fallback text separates a field sent empty from one not sent at all: the first page must
    // send its anchor, and send it empty.
    EXPECT_EQ(sent[0].valueOr("CreateDateTime", "(absent)"), "");
    EXPECT_EQ(sent[0].valueOr("OperateType"), "more");
    EXPECT_EQ(sent[0].valueOr("PageIndex"), "1");
    EXPECT_EQ(sent[0].valueOr("PageSize"), "20");
    EXPECT_EQ(footerState(screen), ui::RefreshState::Idle);
    // The pull served the first load only.
    EXPECT_EQ(screen->tableView()->refreshHeader(), nullptr);
    // This is the page the next load-more will ask for, so it is 2 once page 1 has arrived.
    EXPECT_EQ(screen->loadMorePage(), 2);

    ASSERT_TRUE(loadMore(screen));
    const auto more = pages().back();
    EXPECT_EQ(more.valueOr("PageIndex"), "2");
    EXPECT_EQ(more.valueOr("OperateType"), "more");
    // Later pages carry the anchor that the first request left empty.
    EXPECT_FALSE(more.valueOr("CreateDateTime").empty());
    // 20 rows and then 5 more make 25; the second page falls short of the page size of 20, which
    // closes the footer.
    EXPECT_EQ(screen->dataArr().size(), 25u);
    EXPECT_EQ(footerState(screen), ui::RefreshState::NoMoreData);
}

TEST_F(KQCollectResumeControllerTest, ShortAndFullFirstPages) {
    const struct {
        int rows;
        ui::RefreshState footer;
    } cases[] = {{7, ui::RefreshState::NoMoreData}, {20, ui::RefreshState::Idle}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        const int rows = c.rows;
        // The footer follows from the number of rows alone: 7 is below the page size of 20 and
        // ends the list, while 20 leaves it open, although page 2 would turn out empty. The screen
        // can't know that before it asks.
        scriptPages([rows](int index) { return index == 1 ? collectedPage(rows) : collectedPage(0); });
        auto screen = openAnswered();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->dataArr().size(), static_cast<size_t>(rows));
        EXPECT_EQ(footerState(screen), c.footer);
    }
}

TEST_F(KQCollectResumeControllerTest, ARefusedFirstPageSaysWhyByItsCountAndThePullGoes) {
    const struct {
        const char* count;  // "" leaves it out
        const char* notice;
    } cases[] = {
        {"3", "暂时没有新数据哦，请稍后再试"}, {"0", "您还没有收藏简历咯"}, {"", "您还没有收藏简历咯"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        const std::string count = c.count;
        backend->handle("MemberContacts", kCollectedList, [count](const sandbox::BackendRequest&) {
            auto answer = sandbox::envelope("0", "没有数据");
            // std::stoi throws on an empty string, so the case without a count has to skip the
            // conversion as well as the field.
            if (!count.empty()) answer["Count"] = std::stoi(count);
            return answer;
        });
        auto screen = openAnswered();
        ASSERT_NE(screen, nullptr);
        EXPECT_TRUE(waitForHud(c.notice));
        EXPECT_TRUE(screen->dataArr().empty());
        // A refusal is still an answer, so the pull goes just as after a successful page; a
        // request that gets no answer keeps it.
        EXPECT_EQ(screen->tableView()->refreshHeader(), nullptr);
        EXPECT_EQ(footerState(screen), ui::RefreshState::NoMoreData);
    }
}

// An offline first page keeps the pull; the retry that comes is page 1 and the first load-more
// after it page 2 (the page that never came does not count).
TEST_F(KQCollectResumeControllerTest, AnOfflineFirstPageKeepsThePullAndTheNextLoadMoreAsksPageTwo) {
    failToAnswer("MemberContacts", kCollectedList);
    // Uses open() and then waits for the no-network view, as there is no list answer to wait for
    // here.
    auto screen = open();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitFor([&] { return driver.findByClassName("NoNetWorkView", true) != nullptr; }));
    auto pull = screen->tableView()->refreshHeader();
    ASSERT_NE(pull, nullptr);
    // The first pull has to end before the test can start a second one below.
    EXPECT_TRUE(waitFor([&] { return !pull->isRefreshing(); }));
    // Still 1, because the page counter moves on when a page arrives and not when it is asked for.
    EXPECT_EQ(screen->loadMorePage(), 1);

    // From here the backend answers: index 1 starts at (1 - 1) * 20 + 1 = 1 and index 2 at 21, so
    // the pages follow on without overlap.
    scriptPages([](int index) { return collectedPage(20, (index - 1) * 20 + 1); });
    pull->beginRefreshing();
    // Two, because the request that failed is on record as well.
    ASSERT_TRUE(waitForRequest(kCollectedList, 2));
    landed();
    EXPECT_EQ(pages().back().valueOr("PageIndex"), "1");
    EXPECT_EQ(screen->dataArr().size(), 20u);
    EXPECT_EQ(driver.findByClassName("NoNetWorkView"), nullptr);
    ASSERT_TRUE(loadMore(screen));
    EXPECT_EQ(pages().back().valueOr("PageIndex"), "2");
    ASSERT_EQ(screen->dataArr().size(), 40u);
    // Index 20 is the first row of the second page; finding "u21" there shows that the page was
    // appended behind the first and did not replace it.
    EXPECT_EQ(screen->dataArr()[20]->UserId, "u21");
}

TEST_F(KQCollectResumeControllerTest, ARemovalTheBackendDoesNotTakeComesBackWhereItWas) {
    const struct {
        const char* name;
        const char* answer;  // "ok", "refuse", "fail"
        const char* hud;     // "" for none
        bool comesBack;
    } cases[] = {
        {"refused", "refuse", "没有收藏该简历", true},
        // A refusal without a message used to show an empty error.
        {"refused without a message", "refuse silently", KQProgressHUD::kNotNetWorkText, true},
        {"no network", "fail", KQProgressHUD::kNotNetWorkText, true},
        {"accepted", "ok", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Five rows on page 1 and none after it, so the rows stay "u1" to "u5" apart from the
        // removal.
        scriptPages([](int index) { return collectedPage(index == 1 ? 5 : 0); });
        const std::string answer = c.answer;
        if (answer == "ok")
            backend->handle("MemberContacts", kCollectedDelete, [](const sandbox::BackendRequest&) {
                return sandbox::envelope("1", "删除成功");
            });
        if (answer == "refuse") refuse("MemberContacts", kCollectedDelete, "没有收藏该简历");
        if (answer == "fail") failToAnswer("MemberContacts", kCollectedDelete);
        if (answer == "refuse silently") refuse("MemberContacts", kCollectedDelete, "");
        auto screen = openAnswered();
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(screen->dataArr().size(), 5u);
        auto table = screen->tableView();
        // The answer is held back so that the state before it can be seen: the row must leave the
        // list at once, without waiting for the backend. The hold has to be set before the swipe
        // sends the request.
        backend->holdAnswers(
            [](const sandbox::BackendRequest& request) { return request.action == kCollectedDelete; });
        ASSERT_TRUE(driver.swipeToDelete(table, 0, 2));
        EXPECT_EQ(screen->dataArr().size(), 4u);
        // The table and the data must shrink together, or the table would ask for a row that the
        // data no longer has.
        EXPECT_EQ(table->numberOfRowsInSection(0), 4);
        ASSERT_TRUE(waitForRequest(kCollectedDelete));
        backend->releaseHeld();
        EXPECT_EQ(backend->lastRequest(kCollectedDelete)->valueOr("CollectionUserId"), "u3");
        // The first character of an empty string is the terminating zero, so cases without a
        // notice skip this wait.
        if (*c.hud) EXPECT_TRUE(waitForHud(c.hud));
        landed();
        ASSERT_EQ(screen->dataArr().size(), c.comesBack ? 5u : 4u);
        EXPECT_EQ(table->numberOfRowsInSection(0), c.comesBack ? 5 : 4);
        // Removing index 2 of u1 to u5 moves "u4" there. A removal that is not taken must put "u3"
        // back at index 2, not at the end.
        EXPECT_EQ(screen->dataArr()[2]->UserId, c.comesBack ? "u3" : "u4");
        // Without this the next case's waits would be met by the requests of this one.
        backend->clearRequests();
    }
}

// Two removals refused used to come back swapped when the upper one's answer landed first.
TEST_F(KQCollectResumeControllerTest, TwoRefusedRemovalsComeBackInTheirOwnPlaces) {
    scriptPages([](int index) { return collectedPage(index == 1 ? 5 : 0); });
    refuse("MemberContacts", kCollectedDelete, "没有收藏该简历");
    auto screen = openAnswered();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->dataArr().size(), 5u);
    auto table = screen->tableView();
    // Both rows leave from index 0, "u1" first and then "u2". Putting them back at that remembered
    // index in the order of the answers would show u2, u1, u3, so the index alone is not enough to
    // restore the order.
    ASSERT_TRUE(removeTopRowTwiceAnsweredInOrder(table, kCollectedDelete, "CollectionUserId", "u1"));
    std::vector<std::string> shown;
    for (const auto& record : screen->dataArr()) shown.push_back(record->UserId.value_or(""));
    EXPECT_EQ(shown, (std::vector<std::string>{"u1", "u2", "u3", "u4", "u5"}));
    EXPECT_EQ(table->numberOfRowsInSection(0), 5);
}

TEST_F(KQCollectResumeControllerTest, EditTogglesAtOnceAndARowOpensTheInfoPageAsASearchResult) {
    auto screen = openAnswered();
    ASSERT_NE(screen, nullptr);
    auto item = screen->navigationItem().rightBarButtonItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->title, "编辑");
    item->press();
    EXPECT_TRUE(screen->tableView()->isEditing());
    EXPECT_TRUE(driver.hasText("完成"));
    item->press();
    EXPECT_FALSE(screen->tableView()->isEditing());
    EXPECT_TRUE(driver.hasText("编辑"));

    // Editing was switched off above, so this selection is an ordinary tap on the second row.
    ASSERT_TRUE(driver.selectRow(screen->tableView(), 0, 1));
    driver.settle();
    auto info =
        std::dynamic_pointer_cast<KQResumeInfoController>(driver.navigationController()->topViewController());
    ASSERT_NE(info, nullptr);
    // Compares shared pointers: the info page must hold the very record of the list and not an
    // equal copy, so a change made there is seen here too.
    EXPECT_EQ(info->model(), screen->dataArr()[1]);
    EXPECT_TRUE(info->isFromeSearchResume());
}

TEST_F(KQCollectResumeControllerTest, TheCellShowsEachField) {
    // The brackets stay when the work years are missing, and so does the blank after the gender
    // when the education is. Gender "1" gives "男"; "0" and a missing value give "女". A time longer
    // than a day is cut to its date, while "12-01" passes unchanged.
    const struct {
        nlohmann::json record;
        const char* experience;
        const char* genderEdu;
        const char* time;
    } cases[] = {
        {{{"WorkYears", "3年"},
          {"Gender", "1"},
          {"EducationalBackground", "本科"},
          {"CreateDateTime", "2026-12-01 10:00:00"}},
         "（3年）",
         "男 本科",
         "2026-12-01"},
        {{{"WorkYears", "应届毕业生"},
          {"Gender", "0"},
          {"EducationalBackground", "大专"},
          {"CreateDateTime", "12-01"}},
         "（应届毕业生）",
         "女 大专",
         "12-01"},
        {{{"CreateDateTime", "2026-12-01"}}, "（）", "女 ", "2026-12-01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record.dump());
        auto record =
            std::make_shared<KQReceiveResumeModel>(base::recordFromJson<KQReceiveResumeModel>(c.record));
        // Set after the mapping, so these three are the same in each case and the JSON holds just
        // the fields that vary.
        record->RealName = "林晓雨";
        record->PostName = "珠宝设计师";
        record->Salary = "8000元/月";
        auto cell = KQCollectResumeCell::make();
        cell->setModel(record);
        EXPECT_EQ(cell->name()->text(), "林晓雨");
        EXPECT_EQ(cell->experience()->text(), c.experience);
        EXPECT_EQ(cell->genderEdu()->text(), c.genderEdu);
        EXPECT_EQ(cell->time()->text(), c.time);
        // The expected text takes the record's own formatting, so this checks the prefix and the
        // choice of field, not how a salary is formatted.
        EXPECT_EQ(cell->expectSalary()->text(), "期望薪酬：" + record->FormatSalary().value_or(""));
        EXPECT_EQ(cell->positionName()->text(), "珠宝设计师");
    }
}

// The collected resumes cut the work years inside their brackets ("（应届毕业..."), most of all
// while the rows were being edited: every option shows whole between the name and the day.
TEST_F(KQCollectResumeControllerTest, TheWorkYearsShowWholeBetweenTheNameAndTheDay) {
    // The second width is 337, which leaves the three labels 38 less to share.
    for (const double width : {375.0, 375.0 - 38}) {
        for (const auto& years : KQArrayConst::workExperienceArray()) {
            SCOPED_TRACE(years + " in " + std::to_string(width));
            auto record = std::make_shared<KQReceiveResumeModel>(base::recordFromJson<KQReceiveResumeModel>(
                {{"RealName", "欧阳晓雨"}, {"WorkYears", years}, {"CreateDateTime", "2026-12-01 10:00:00"}}));
            auto cell = KQCollectResumeCell::make();
            cell->setFrame(ui::Rect::make(0, 0, width, 80));
            cell->setModel(record);
            // Frame and texts have to be set before this, because the label frames read below
            // depend on both.
            cell->layoutIfNeeded();
            const auto experience = cell->experience();
            // A label at least as wide as its fitting size is not cut. The checks after it pin the
            // order from left to right: name, work years, day, cell edge, with no overlap.
            EXPECT_GE(experience->frame().width(), experience->sizeThatFits({width, 20}).width);
            EXPECT_GE(experience->frame().minX(), cell->name()->frame().maxX());
            EXPECT_LE(experience->frame().maxX(), cell->time()->frame().minX());
            EXPECT_GE(cell->time()->frame().width(), cell->time()->sizeThatFits({width, 20}).width);
            EXPECT_LE(cell->time()->frame().maxX(), width);
        }
    }
}

}  // namespace
