// The seeker's application records and recruiter letters: two lists paged twenty at a time the
// "more" way, against the demo backend on loopback.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Foundation/KQCustormTabBarController.h"
#include "Classes/Jobs/KQSearchResultDetailController.h"
#include "Classes/Kit/models/KQSearResultModel.h"
#include "Classes/Resume/KQApplyRecordCell.h"
#include "Classes/Resume/KQApplyRecordController.h"
#include "Classes/Resume/KQManagerMailCell.h"
#include "Classes/Resume/KQManagerMailModel.h"
#include "Classes/Resume/KQXManagerMailController.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "sandbox/BackendServer.h"
#include "tests/support/AccountScreensFixture.h"

namespace {

using Text = std::optional<std::string>;

// A scripted page of `items` records "r<first>"... for either list.
nlohmann::json recordsPage(int items, int first = 1) {
    // One record shape serves both lists. Ids run on from `first`, so recordsPage(5, 21) gives r21
    // to r25, and zero items give an accepted answer with an empty list.
    nlohmann::json list = nlohmann::json::array();
    for (int i = first; i < first + items; ++i) {
        list.push_back({{"ID", "r" + std::to_string(i)},
                        {"PostName", "职位" + std::to_string(i)},
                        {"CompanyName", "公司" + std::to_string(i)},
                        {"UserName", "林晓雨"}});
    }
    return sandbox::envelope("1", "", list);
}

// Opens either list as the app does, through a storyboard segue, and drives its paging. The
// helpers count requests by action, so one test body can serve both screens.
class KQApplicationRecordsTest : public kqx::testing::AccountScreensTest {
  protected:
    void SetUp() override {
        // The base set-up comes first. The scenes must be registered before a test calls open(),
        // because the segue finds its target through them.
        AccountScreensTest::SetUp();
        KQApplyRecordController::registerScene();
        KQXManagerMailController::registerScene();
        signInAsSeeker();
    }

    // What the seeker's pages do: run the segue of the "me" storyboard.
    template <class Screen>
    std::shared_ptr<Screen> open() {
        // The segue is looked up from the source's storyboard, so a bare controller carrying that
        // storyboard's name is enough to start it.
        auto source = std::make_shared<ui::ViewController>();
        source->storyboardName = KQCustormTabBarController::kProfileStoryboard;
        show(source);
        if (!ui::Storyboard::performSegueWithIdentifier(source, Screen::kScene)) return nullptr;
        driver.settle();
        // Null when some other screen is on top; callers check for it before going on.
        return std::dynamic_pointer_cast<Screen>(driver.navigationController()->topViewController());
    }

    // Waits for the request first and for the answers second. Asked straight away, the second wait
    // could find nothing outstanding and return before the list had loaded.
    template <class Screen>
    std::shared_ptr<Screen> openAnswered(const std::string& action) {
        auto screen = open<Screen>();
        if (!screen || !waitForRequest(action)) return nullptr;
        allAnswersLanded();
        return screen;
    }

    // Keeps the backend's order, so front() is the first page asked for and back() the latest.
    std::vector<sandbox::BackendRequest> pages(const std::string& action) {
        std::vector<sandbox::BackendRequest> found;
        for (auto& request : backend->requests())
            if (request.action == action) found.push_back(std::move(request));
        return found;
    }

    // Pulls the list up to its end, which starts the load-more footer.
    bool loadMore(const std::shared_ptr<ui::TableViewController>& screen, const std::string& action) {
        // Counted before the pull, so that the wait below is for a new request and not for one
        // already made.
        const size_t before = pages(action).size();
        auto table = screen->tableView();
        // A list already resting at its end has no distance left to scroll. Backing off by 300
        // first gives the next scroll a real movement: with the end at 1000 and the offset at
        // 1000, the step would be 0, but from 700 it is 300.
        if (table->contentOffset().y > 300) driver.scroll(table, -300);
        driver.scroll(table, table->maxContentOffset().y - table->contentOffset().y);
        // False means that the pull started no request, for example because the footer did not
        // react.
        if (!waitForRequest(action, before + 1)) return false;
        // The rows, the page number and the footer are settled once the answer has been handled.
        allAnswersLanded();
        return true;
    }

    // Replaces the action's answer, including a scripted failure, with one computed from the page
    // number in the request. The callback is copied into the handler, which outlives this call.
    void scriptPages(const std::string& action, std::function<nlohmann::json(int pageIndex)> answer) {
        backend->handle("MemberContacts", action, [answer](const sandbox::BackendRequest& request) {
            return answer(std::stoi(request.valueOr("PageIndex", "0")));
        });
    }

    static ui::RefreshState footerState(const std::shared_ptr<ui::TableViewController>& screen) {
        return screen->tableView()->refreshFooter()->state();
    }

    // The header names as they travelled, in order, without the transport's own.
    static std::vector<std::string> headerNames(const sandbox::BackendRequest& request) {
        std::vector<std::string> names;
        for (const auto& [name, value] : request.rawHeaders)
            if (request.has(name)) names.push_back(name);
        return names;
    }
};

// Both screens derive from KQSeekerPagesController, so one loop checks the shared request through
// the base type. Their demo lists of 12 and 3 rows are shorter than a page of 20, which is why
// both footers already say that there is no more.
TEST_F(KQApplicationRecordsTest, BothListsAskForPagesOfTwentyTheMoreWay) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<KQSeekerPagesController>()> open;
        const char* action;
        const char* title;
        size_t firstPageRows;  // of the demo seeker
        ui::RefreshState footer;
    };
    const Case cases[] = {
        {"records", [&] { return openAnswered<KQApplyRecordController>("MyReceiveCV"); }, "MyReceiveCV",
         "职位申请记录", 12, ui::RefreshState::NoMoreData},
        {"letters", [&] { return openAnswered<KQXManagerMailController>("GetHRLetter"); }, "GetHRLetter",
         "人事经理来信", 3, ui::RefreshState::NoMoreData},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Lets the check below demand exactly one request for this list.
        backend->clearRequests();
        auto screen = c.open();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->title(), c.title);
        EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), static_cast<int>(c.firstPageRows));
        auto sent = pages(c.action);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(headerNames(sent[0]), (std::vector<std::string>{"userId", "userPwd", "OperateType",
                                                                  "CreateDateTime", "PageIndex", "PageSize"}));
        EXPECT_EQ(sent[0].userId, kSeekerId);
        EXPECT_EQ(sent[0].valueOr("OperateType"), "more");
        // The fallback text separates an empty header from a missing one: the header must be sent,
        // with no value.
        EXPECT_EQ(sent[0].valueOr("CreateDateTime", "(absent)"), "");
        // Pages are numbered from 1, and the screen's own counter agrees once the first page has
        // arrived.
        EXPECT_EQ(sent[0].valueOr("PageIndex"), "1");
        EXPECT_EQ(sent[0].valueOr("PageSize"), "20");
        EXPECT_EQ(screen->PageIndex(), 1);
        EXPECT_EQ(footerState(screen), c.footer);
    }
}

// A designer's dozen applications: one short page, which ends the list.
TEST_F(KQApplicationRecordsTest, TheDemoSeekersRecordsFitOnePageAndEndTheList) {
    auto screen = openAnswered<KQApplyRecordController>("MyReceiveCV");
    ASSERT_NE(screen, nullptr);
    // A short page is the end of the list, so the screen must not ask for a second one by itself.
    EXPECT_EQ(pages("MyReceiveCV").size(), 1u);
    EXPECT_EQ(screen->PageIndex(), 1);
    EXPECT_EQ(screen->dataArr().size(), 12u);
    EXPECT_EQ(footerState(screen), ui::RefreshState::NoMoreData);
    // Each application is a position of the job search's world.
    for (const auto& record : screen->dataArr()) {
        EXPECT_FALSE(record->CompanyName.value_or("").empty());
        // The flag is a text, not a boolean, and each record in this list must carry it as already
        // applied for.
        EXPECT_EQ(record->IsApply, "True");
    }
}

// A failed load-more used to keep the raised page number, so that the next pull skipped it.
TEST_F(KQApplicationRecordsTest, APageThatFailsOnceIsAskedForAgainAndShowsOnce) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<KQSeekerPagesController>()> open;
        const char* action;
    };
    const Case cases[] = {
        {"records", [&] { return openAnswered<KQApplyRecordController>("MyReceiveCV"); }, "MyReceiveCV"},
        {"letters", [&] { return openAnswered<KQXManagerMailController>("GetHRLetter"); }, "GetHRLetter"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend->clearRequests();
        // Page 1 is full with r1 to r20, which leaves the footer ready for more. Page 2 starts at
        // (2 - 1) * 20 + 1 = 21 and has five records, r21 to r25, so it ends the list.
        scriptPages(c.action,
                    [](int index) { return recordsPage(index == 2 ? 5 : 20, (index - 1) * 20 + 1); });
        auto screen = c.open();
        ASSERT_NE(screen, nullptr);
        // Scripted after the first page is in, so the failure hits the load-more and not the
        // opening.
        failToAnswer("MemberContacts", c.action);
        ASSERT_TRUE(loadMore(screen, c.action));
        EXPECT_EQ(pages(c.action).back().valueOr("PageIndex"), "2");
        // Page 2 was asked for, but the counter must be back at 1, or the next pull would ask for
        // page 3 and records 21 to 25 would never show.
        EXPECT_EQ(screen->PageIndex(), 1);
        EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 20);
        // Idle rather than NoMoreData: after a failure the footer must let the user pull again.
        EXPECT_EQ(footerState(screen), ui::RefreshState::Idle);

        // Takes the place of the scripted failure, so the same pull now succeeds.
        scriptPages(c.action,
                    [](int index) { return recordsPage(index == 2 ? 5 : 20, (index - 1) * 20 + 1); });
        ASSERT_TRUE(loadMore(screen, c.action));
        EXPECT_EQ(pages(c.action).back().valueOr("PageIndex"), "2");
        EXPECT_EQ(screen->PageIndex(), 2);
        // 20 + 5 = 25: the retried page is added once and the first page is not repeated.
        EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 25);
        EXPECT_EQ(footerState(screen), ui::RefreshState::NoMoreData);
    }
}

TEST_F(KQApplicationRecordsTest, ARefusedOrEmptyFirstPageIsAnEmptyListWithNoMore) {
    // A refusal of the first page ends the list just as an empty answer does, whereas the cut-off
    // load-more in the test above leaves the footer idle for a retry.
    for (const bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "refused" : "empty");
        if (refused)
            refuse("MemberContacts", "MyReceiveCV", "服务器繁忙");
        else
            scriptPages("MyReceiveCV", [](int) { return recordsPage(0); });
        auto screen = openAnswered<KQApplyRecordController>("MyReceiveCV");
        ASSERT_NE(screen, nullptr);
        EXPECT_TRUE(screen->dataArr().empty());
        EXPECT_EQ(footerState(screen), ui::RefreshState::NoMoreData);
    }
}

// Distances are in kilometres: "0.35" shows as 350 metres and "1" as 1.0 kilometres, while an
// empty or absent one drops the fourth part together with its separator. The area is cut at its
// first space, an absent one gets the "not filled in" text, and an empty one stays empty.
TEST_F(KQApplicationRecordsTest, ARecordRowShowsItsTextsAndWritesItsDefaultsIntoTheRecord) {
    struct Case {
        const char* name;
        Text distance, area, tag;
        const char* aptitudes;
        const char* areaText;
        bool tagShown;
    } cases[] = {
        {"near", "0.35", "广东 深圳 罗湖区", "急聘", "不限 | 不限 | 未填写 | 350米", "广东", true},
        {"one kilometre", "1", "上海", "", "不限 | 不限 | 未填写 | 1.0千米", "上海", false},
        {"no distance, no area", "", std::nullopt, std::nullopt, "不限 | 不限 | 未填写", "未填写", false},
        {"empty area", std::nullopt, "", std::nullopt, "不限 | 不限 | 未填写", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new record for each case, because the cell writes into it and a reused one would
        // already hold the defaults.
        auto item = std::make_shared<KQSearResultModel>();
        item->PostName = "首饰设计师";
        item->ApplyCreateDateTime = "2026-12-01 10:00";
        item->CompanyName = "深圳金辉珠宝有限公司";
        item->Payroll = "3000-5000元/月";
        // Empty here, while ExperienceYear is never set: both end up with the same default, so the
        // cell must treat empty and absent alike.
        item->AcademicRequirements = "";
        item->CompanyType = "";
        item->JobDescription = "负责首饰设计";
        // A different city from any of the areas, so a row that took its area text from this field
        // would fail.
        item->PostCity = "北京";
        item->distance = c.distance;
        item->Area = c.area;
        item->DisplayTag = c.tag;
        auto cell = std::make_shared<KQApplyRecordCell>();
        cell->setModel(item);
        const auto& title = cell->positionName()->attributedText();
        ASSERT_TRUE(title.has_value());
        EXPECT_EQ(title->string(), "首饰设计师(2026-12-01 10:00)");
        // back() needs at least one run and the font is optional, so both are asserted before they
        // are read.
        ASSERT_FALSE(title->runs().empty());
        ASSERT_TRUE(title->runs().back().attributes.font.has_value());
        // The last run is the date in brackets, set in a 12-point font.
        EXPECT_EQ(title->runs().back().attributes.font->pointSize(), 12);
        EXPECT_EQ(cell->companyName()->text(), "深圳金辉珠宝有限公司");
        // The monthly pay is shortened to thousands: 3000-5000 becomes 3-5.
        EXPECT_EQ(cell->salary()->text(), "3-5千/月");
        EXPECT_EQ(cell->area()->text(), c.areaText);
        EXPECT_EQ(cell->aptitudes()->text(), c.aptitudes);
        EXPECT_EQ(cell->responsibility()->text(), "负责首饰设计");
        // An empty tag hides the view just as an absent one does.
        EXPECT_EQ(cell->tagView()->isHidden(), !c.tagShown);
        if (c.tagShown) EXPECT_EQ(cell->tagLabel()->text(), *c.tag);
        // The defaults land in the record itself, not just in the labels, which matters because
        // the details page is handed the same object.
        EXPECT_EQ(item->AcademicRequirements, "不限");
        EXPECT_EQ(item->ExperienceYear, "不限");
        EXPECT_EQ(item->CompanyType, "未填写");
    }
}

TEST_F(KQApplicationRecordsTest, ARowOpensThePositionDetailsWithTheRecordItsCellFilled) {
    // The three fields arrive empty, so the defaults found on the details page must have been
    // written by the row's cell.
    scriptPages("MyReceiveCV", [](int) {
        return sandbox::envelope("1", "", nlohmann::json::array({{{"ID", "810002"}, {"PostName", "珠宝鉴定师"},
                                                                  {"AcademicRequirements", ""},
                                                                  {"ExperienceYear", ""},
                                                                  {"CompanyType", ""}}}));
    });
    auto screen = openAnswered<KQApplyRecordController>("MyReceiveCV");
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->dataArr().size(), 1u);
    ASSERT_TRUE(driver.selectRow(screen->tableView(), 0, 0));
    driver.settle();
    auto details = std::dynamic_pointer_cast<KQSearchResultDetailController>(
        driver.navigationController()->topViewController());
    ASSERT_NE(details, nullptr);
    // Compares pointers: the details page holds the very record from the list, not a copy of it.
    EXPECT_EQ(details->model(), screen->dataArr().front());
    EXPECT_EQ(details->model()->AcademicRequirements, "不限");
    EXPECT_EQ(details->model()->ExperienceYear, "不限");
    EXPECT_EQ(details->model()->CompanyType, "未填写");
}

// Company, date and addressee have labels of their own. The other four fields, position, interview
// time, phone and address, are set into the fixed body text, whose six leading spaces are part of
// what is compared.
TEST_F(KQApplicationRecordsTest, ALetterIsTheFixedTextWithItsSevenFields) {
    KQManagerMailModel letter;
    letter.CompanyName = "深圳金辉珠宝有限公司";
    letter.CreateDateTime = "2026-12-14 09:05";
    letter.UserName = "林晓雨";
    letter.PostName = "珠宝鉴定师";
    letter.InterviewTime = "2026-12-14 14:30";
    letter.PostPhone = "0755-82345678";
    letter.Address = "广东省深圳市罗湖区水贝珠宝产业园B座8楼";
    auto cell = KQManagerMailCell::make();
    cell->setModel(std::make_shared<KQManagerMailModel>(letter));
    EXPECT_EQ(cell->companyName()->text(), "深圳金辉珠宝有限公司");
    EXPECT_EQ(cell->time()->text(), "2026-12-14 09:05");
    EXPECT_EQ(cell->chenghu()->text(), "林晓雨 先生/小姐，您好！");
    EXPECT_EQ(cell->neirong()->text(),
              "      非常高兴您关注我公司，你的简历已查阅，觉得比较符合我司的用人要求，现邀请您应聘我司珠宝鉴定师岗位。"
              "面试时间：2026-12-14 14:30，联系电话：0755-82345678，面试地址："
              "广东省深圳市罗湖区水贝珠宝产业园B座8楼。期待您的到来。");
}

// The table measures a row by filling a cell the way the screen does, and the screen adds its
// margin: a cell measured at 100 gives a row of 130.
TEST_F(KQApplicationRecordsTest, ALetterRowIsItsMeasuredHeightPlusThirty) {
    scriptPages("GetHRLetter", [](int) {
        nlohmann::json letters = nlohmann::json::array();
        letters.push_back({{"CompanyName", "深圳金辉珠宝有限公司"}, {"PostName", "珠宝鉴定师"}, {"Address", "水贝"}});
        // Same letter with a far longer address, which has to wrap onto more lines than the first
        // one's.
        letters.push_back({{"CompanyName", "深圳金辉珠宝有限公司"},
                           {"PostName", "珠宝鉴定师"},
                           {"Address", std::string(40, 'x') + "广东省深圳市罗湖区水贝珠宝产业园B座8楼" +
                                           "广东省深圳市罗湖区水贝珠宝产业园B座8楼广东省深圳市罗湖区"}});
        return sandbox::envelope("1", "", letters);
    });
    auto screen = openAnswered<KQXManagerMailController>("GetHRLetter");
    ASSERT_NE(screen, nullptr);
    auto table = screen->tableView();
    ASSERT_EQ(table->numberOfRowsInSection(0), 2);
    EXPECT_EQ(table->estimatedRowHeight, 130);
    std::vector<double> heights;
    for (int row = 0; row < 2; ++row) {
        // Uses the screen's own configureCell, so the measured texts are the ones the row will
        // show.
        const double measured = table->heightForCellWithIdentifier(
            KQManagerMailCell::kReuseIdentifier, [&](ui::TableViewCell& cell) { screen->configureCell(cell, {0, row}); });
        const auto height = screen->tableViewHeightForRowAtIndexPath(*table, {0, row});
        ASSERT_TRUE(height.has_value());
        EXPECT_DOUBLE_EQ(*height, measured + KQXManagerMailController::kMargin);
        // The letter's texts at the table's width decide it.
        auto cell = KQManagerMailCell::make();
        // The width decides where the text wraps, so the cell takes the table's width before it is
        // filled. The height of 44 is just a starting value.
        cell->setFrame(ui::Rect::make(0, 0, table->bounds().width(), 44));
        screen->configureCell(*cell, {0, row});
        // A measured height below what the texts need would cut the letter off.
        EXPECT_GE(measured, cell->fittingHeight());
        heights.push_back(*height);
    }
    // Rules out a fixed height, which would ignore the longer address.
    EXPECT_GT(heights[1], heights[0]);
    // No action on a row.
    ASSERT_TRUE(driver.selectRow(table, 0, 0));
    driver.settle();
    // Selecting a letter must push nothing, so the list is still on top.
    EXPECT_EQ(driver.navigationController()->topViewController(), screen);
}

}  // namespace
