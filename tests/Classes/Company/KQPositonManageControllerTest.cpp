/*
 * Drives the company's list of posted positions against the demo backend: loading, filtering, the
 * buttons in a row and the ways to other screens. The list loads its positions into dataArr and
 * shows one section for each, so a section number is also an index into dataArr. Row actions
 * change the record in place once the answer comes, without a new load. Screens above the list
 * report back through flags or a callback, and the list acts on the flags when it is shown again.
 * Many tests therefore note the number of GetJobOffers requests first and compare it at the end.
 */
#include "Classes/Company/KQPositonManageController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Classes/Company/KQPositionScreens.h"
#include "Classes/Kit/models/KQPositionDetailsModel.h"
#include "Classes/Kit/widgets/KQDropdownMenuController.h"
#include "Classes/Talent/KQPositonRecieveResumeController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshHeader.h"
#include "tests/Classes/Company/CompanyPositionsTesting.h"
#include "tests/support/ScopedRegistration.h"

namespace {

using kqx::testing::CompanyPositionsTest;
using kqx::testing::headerOrder;

// Stands in for the posting form: keeps what the list hands it, and tells the list below to
// reload when told it saved.
class FormStandIn : public ui::ViewController, public KQPositionFormScreen {
  public:
    std::string className() const override { return "FormStandIn"; }
    void setIsAdd(bool isAdd) override { this->isAdd = isAdd; }
    void setModel(std::shared_ptr<KQPositionInfoModel> model) override { this->model = std::move(model); }
    // Needs a screen below the form, since size() - 2 indexes it. Another kind of screen there
    // fails the cast and is told nothing.
    void saved() {
        const auto& stack = navigationController()->viewControllers();
        if (auto list = std::dynamic_pointer_cast<KQRefreshesPositions>(stack[stack.size() - 2]))
            list->setIsNeedRefresh(true);
        // Popped after the flag is set, because the list looks at it when it comes back into view.
        navigationController()->popViewControllerAnimated(false);
    }
    bool isAdd = false;
    std::shared_ptr<KQPositionInfoModel> model;
};

class KQPositonManageControllerTest : public CompanyPositionsTest {};

TEST_F(KQPositonManageControllerTest, FirstLoadAsksForEveryPositionOnOnePageOf200) {
    auto list = openList();
    EXPECT_EQ(list->title(), "职位管理");
    EXPECT_EQ(list->type()->text(), "");
    EXPECT_EQ(list->state()->text(), "");
    auto sent = backend->lastRequest("GetJobOffers");
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(headerOrder(*sent, {"userId", "userPwd", "JobType", "PostStatus", "OperateType", "CreateDateTime",
                                  "PageIndex", "PageSize"}),
              (std::vector<std::string>{"userId", "userPwd", "JobType", "PostStatus", "OperateType",
                                        "CreateDateTime", "PageIndex", "PageSize"}));
    // The default "absent" tells a header sent empty from one not sent at all: without a filter
    // the list must still send both names with empty values.
    EXPECT_EQ(sent->valueOr("JobType", "absent"), "");
    EXPECT_EQ(sent->valueOr("PostStatus", "absent"), "");
    EXPECT_EQ(sent->valueOr("OperateType"), "more");
    EXPECT_EQ(sent->valueOr("CreateDateTime", "absent"), "");
    EXPECT_EQ(sent->valueOr("PageIndex"), "1");
    EXPECT_EQ(sent->valueOr("PageSize"), "200");
    // The demo company has 100 positions, so the one page of 200 holds them all.
    ASSERT_EQ(list->dataArr().size(), 100u);
    EXPECT_EQ(list->tableView()->numberOfSections(), 100);

    auto newest = cellAt(*list, 0);
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(newest->model()->ID, kNewest);
    EXPECT_EQ(newest->name()->text(), "抛光工");
    EXPECT_EQ(newest->name()->textColor(), KQWorkMangewCell::nameColor(true));
    EXPECT_EQ(newest->workTypeExpeSalary()->text(), "全职   不限   5000-6000元/月");
    EXPECT_EQ(newest->deliver()->currentTitle(), "  投递：12");
    EXPECT_EQ(newest->explore()->currentTitle(), "  浏览：186");
    EXPECT_EQ(newest->stateBtn()->currentTitle(), "关闭");
    EXPECT_FALSE(newest->resumeCount()->isHidden());
    EXPECT_EQ(newest->resumeCount()->currentTitle(), "3");
    // The tag tells the button's handler which section was tapped. Zero could also be an untouched
    // default, so the closed row further down checks a tag at its own section.
    EXPECT_EQ(newest->goResumeBtn()->tag(), 0);

    auto yearly = cellAt(*list, sectionOf(*list, kYearly));
    // The yearly salary is shown in 万元, unlike the monthly one above, which is in 元.
    EXPECT_EQ(yearly->workTypeExpeSalary()->text(), "全职   不限   6-8万元/年");
    EXPECT_TRUE(yearly->resumeCount()->isHidden());  // "0"
    auto closed = cellAt(*list, sectionOf(*list, kClosed));
    // The button names what a tap will do, not the present state: a closed position offers 开启 and
    // an open one 关闭.
    EXPECT_EQ(closed->stateBtn()->currentTitle(), "开启");
    EXPECT_EQ(closed->name()->textColor(), ui::Color::lightGray());
    EXPECT_EQ(closed->stateBtn()->tag(), sectionOf(*list, kClosed));
}

TEST_F(KQPositonManageControllerTest, BadgeShowsOnlyACountAboveZero) {
    // Builds a cell outside any table, so the count can be set to values regardless of what the
    // demo positions hold.
    auto make = [](const std::string& newCount) {
        auto record = std::make_shared<KQPositionInfoModel>();
        record->NewCount = newCount;
        auto cell = KQWorkMangewCell::make();
        cell->setModel(record);
        return cell;
    };
    for (const char* none : {"", "0"}) EXPECT_TRUE(make(none)->resumeCount()->isHidden()) << none;
    auto three = make("3");
    EXPECT_FALSE(three->resumeCount()->isHidden());
    EXPECT_EQ(three->resumeCount()->currentTitle(), "3");

    // The badge used to cover the end of "收到的简历".
    for (double width : {320.0, 375.0, 414.0}) {
        SCOPED_TRACE(width);
        three->setFrame(ui::Rect::make(0, 0, width, 120));
        three->layoutIfNeeded();
        auto received = three->goResumeBtn();
        // The cell's layout places the button, and the button's own layout places its title;
        // without the second the title's frame could be out of date.
        received->layoutIfNeeded();
        const ui::Rect title = received->titleLabel()->frame();
        // A title that was never laid out would have no width and make the comparisons below
        // meaningless.
        ASSERT_GT(title.width(), 0);
        // The title's frame is in the button's coordinates and is converted to the bar's, where it
        // can be compared with the badge. The edit title is converted in the same way, so the
        // badge must fit between the two texts, not merely between the buttons.
        const ui::Rect titleInBar = received->convertRectToView(title, received->superview().get());
        const ui::Rect badge = three->resumeCount()->frame();
        EXPECT_GE(badge.minX(), titleInBar.maxX());
        auto edit = three->editPositonBtn();
        edit->layoutIfNeeded();
        EXPECT_LE(badge.maxX(),
                  edit->convertRectToView(edit->titleLabel()->frame(), edit->superview().get()).minX());
    }
}

TEST_F(KQPositonManageControllerTest, FiltersSendTheirValuesAndCannotBeCleared) {
    auto list = openList();
    // jobType and postStatus are the values expected in the request after the choice, including
    // the one for the filter that was not touched.
    struct Case {
        const char* control;
        const char* item;
        const char* jobType;
        const char* postStatus;
    };
    // The cases build on each other on one list and their order matters: 实习 stays in force while
    // the state goes from 1 to 2, and 全职 then replaces the type while the state stays 2.
    const Case cases[] = {
        {"typeFilter", "实习", "实习", ""},
        {"stateFilter", "招聘中", "实习", "1"},
        {"stateFilter", "已关闭", "实习", "2"},
        {"typeFilter", "全职", "全职", "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // lastRequest would also find an older load, so the count has to grow before its values
        // mean anything.
        const size_t before = backend->requests().size();
        ASSERT_TRUE(tap(c.control));
        auto menu = list->menu();
        ASSERT_NE(menu, nullptr);
        auto content = std::dynamic_pointer_cast<KQDropdownMenuController>(menu->contentController());
        ASSERT_NE(content, nullptr);
        // No item clears a filter.
        EXPECT_EQ(content->dataArr(), std::string(c.control) == "typeFilter"
                                          ? (std::vector<std::string>{"全职", "兼职", "实习"})
                                          : (std::vector<std::string>{"招聘中", "已关闭"}));
        // The arrow is turned while its menu is open, and both arrows must be back at identity
        // after a choice.
        EXPECT_NE((std::string(c.control) == "typeFilter" ? list->typeArrow() : list->stateArrow())->transform(),
                  ui::AffineTransform::identity());
        ASSERT_TRUE(driver.tapText(c.item));
        ASSERT_TRUE(allAnswersLanded());
        EXPECT_GT(backend->requests().size(), before);
        auto sent = backend->lastRequest("GetJobOffers");
        EXPECT_EQ(sent->valueOr("JobType"), c.jobType);
        EXPECT_EQ(sent->valueOr("PostStatus"), c.postStatus);
        EXPECT_EQ(list->typeArrow()->transform(), ui::AffineTransform::identity());
        EXPECT_EQ(list->stateArrow()->transform(), ui::AffineTransform::identity());
        for (const auto& record : list->dataArr()) EXPECT_EQ(record->JobType, c.jobType);
    }
    // The mapping is also checked directly, with the empty text that stands for no filter and that
    // no menu item offers.
    EXPECT_EQ(KQPositonManageController::postStatusFor(""), "");
    EXPECT_EQ(KQPositonManageController::postStatusFor("招聘中"), "1");
    EXPECT_EQ(KQPositonManageController::postStatusFor("已关闭"), "2");
}

TEST_F(KQPositonManageControllerTest, ClosingKeepsTheRowUnderTheOpenFilter) {
    auto list = openList();
    ASSERT_TRUE(tap("stateFilter"));
    ASSERT_TRUE(driver.tapText("招聘中"));
    ASSERT_TRUE(allAnswersLanded());
    // Both numbers are taken after the filter's own load, so that load doesn't count as one caused
    // by closing.
    const size_t rows = list->dataArr().size();
    const size_t loads = requestCount("GetJobOffers");
    // Set before the tap, or the answer could land before the busy view is looked for. Loads of
    // the list are not held.
    backend->holdAnswers([](const sandbox::BackendRequest& request) { return request.action == "StopOrOpenJobOffers"; });
    auto cell = cellAt(*list, 0);
    const std::string id = cell->model()->ID;
    ASSERT_TRUE(driver.tap(cell->stateBtn()));
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
    driver.settle();
    // The busy view while the answer is held.
    EXPECT_TRUE(driver.hasText("正在停止招聘"));
    auto sent = backend->lastRequest("StopOrOpenJobOffers");
    EXPECT_EQ(headerOrder(*sent, {"userId", "userPwd", "ID", "PostStatus"}),
              (std::vector<std::string>{"userId", "userPwd", "ID", "PostStatus"}));
    EXPECT_EQ(sent->valueOr("ID"), id);
    // The request carries the wanted status, not the present one: the open position has 1, so 2 is
    // sent.
    EXPECT_EQ(sent->valueOr("PostStatus"), "2");
    backend->releaseHeld();
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_FALSE(driver.hasText("正在停止招聘"));

    // The cell is fetched again, so the checks see the row as it is drawn after the answer.
    cell = cellAt(*list, 0);
    EXPECT_EQ(cell->model()->ID, id);
    EXPECT_EQ(cell->stateBtn()->currentTitle(), "开启");
    EXPECT_EQ(cell->name()->textColor(), ui::Color::lightGray());
    // The closed position no longer fits the 招聘中 filter, yet it stays: a new load would take it
    // from under the user, who could then not open it again from here.
    EXPECT_EQ(list->dataArr().size(), rows);
    EXPECT_EQ(requestCount("GetJobOffers"), loads);

    // Opening it again.
    ASSERT_TRUE(driver.tap(cell->stateBtn()));
    ASSERT_TRUE(allAnswersLanded());
    // The record now holds 2, so the same button sends 1. This fails if the first answer changed
    // only the cell and not the record.
    EXPECT_EQ(backend->lastRequest("StopOrOpenJobOffers")->valueOr("PostStatus"), "1");
    EXPECT_EQ(cellAt(*list, 0)->stateBtn()->currentTitle(), "关闭");
}

TEST_F(KQPositonManageControllerTest, RefusedOrUnreachableRowActionsChangeNothing) {
    auto list = openList();
    refuse("MemberContacts", "StopOrOpenJobOffers", "职位状态有误");
    ASSERT_TRUE(driver.tap(cellAt(*list, 0)->stateBtn()));
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(list->dataArr()[0]->PostStatus, "1");
    EXPECT_EQ(cellAt(*list, 0)->stateBtn()->currentTitle(), "关闭");
    // The backend's reason for a refusal is not shown; the row simply keeps its state. A request
    // that gets no answer, as below, does raise a message.
    EXPECT_FALSE(driver.hasText("职位状态有误"));

    failToAnswer("MemberContacts", "UpdateJobUp");
    ASSERT_TRUE(driver.tap(cellAt(*list, 0)->refreshBtn()));
    EXPECT_TRUE(waitForHud("获取数据失败，请检查您的网络设置"));
}

TEST_F(KQPositonManageControllerTest, RefreshingAPositionSaysSo) {
    auto list = openList();
    // Takes the second row, so an action that sent the first row's ID would fail the last check.
    auto cell = cellAt(*list, 1);
    const std::string id = cell->model()->ID;
    ASSERT_TRUE(driver.tap(cell->refreshBtn()));
    EXPECT_TRUE(waitForHud("刷新成功"));
    auto sent = backend->lastRequest("UpdateJobUp");
    // This action names the position PositionManagementId, whereas stopping and deleting send it
    // as ID.
    EXPECT_EQ(headerOrder(*sent, {"userId", "userPwd", "PositionManagementId"}),
              (std::vector<std::string>{"userId", "userPwd", "PositionManagementId"}));
    EXPECT_EQ(sent->valueOr("PositionManagementId"), id);
}

// A row's stop/open and refresh used to send again at every tap while the first answer was on
// its way; one position's request does not hold back another's.
TEST_F(KQPositonManageControllerTest, ARowButtonSendsOneRequestAtATimePerPosition) {
    // button picks the control from a freshly fetched cell, and answerShows looks for the visible
    // effect of the answer: a changed title for one action, a message for the other.
    struct Case {
        const char* action;
        std::function<std::shared_ptr<ui::Button>(KQWorkMangewCell&)> button;
        std::function<bool()> answerShows;
    };
    // Declared before the cases because the first answerShows captures it by reference; each pass
    // assigns a new list, and the lambda then looks at that one.
    std::shared_ptr<KQPositonManageController> list;
    const Case cases[] = {
        {"StopOrOpenJobOffers", [](KQWorkMangewCell& cell) { return cell.stateBtn(); },
         [&] { return cellAt(*list, 0)->stateBtn()->currentTitle() == "开启"; }},
        {"UpdateJobUp", [](KQWorkMangewCell& cell) { return cell.refreshBtn(); },
         [&] { return hudShows("刷新成功"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        list = openList();
        ASSERT_GE(list->dataArr().size(), 2u);
        const std::string action = c.action;
        backend->handle("MemberContacts", action, [](const sandbox::BackendRequest&) { return sandbox::envelope("1", ""); });
        backend->holdAnswers([action](const sandbox::BackendRequest& request) { return request.action == action; });
        ASSERT_TRUE(driver.tap(c.button(*cellAt(*list, 0))));
        ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
        // The first answer is still held, so this tap falls into the time in which the position
        // has a request under way and must send nothing.
        ASSERT_TRUE(driver.tap(c.button(*cellAt(*list, 0))));
        driver.settle();
        EXPECT_EQ(requestCount(action), 1u);
        // Another position's button sends at once.
        ASSERT_TRUE(driver.tap(c.button(*cellAt(*list, 1))));
        ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 2; }));
        backend->releaseHeld();
        ASSERT_TRUE(allAnswersLanded());
        // Still two after the answers have landed: the tap that was held back is dropped, not
        // queued and sent later.
        EXPECT_EQ(requestCount(action), 2u);
        EXPECT_TRUE(c.answerShows());
        // The next pass opens its own list and counts from zero, so the recorded requests are
        // cleared here and the demo answers put back in place of the fixed success.
        backend->clearRequests();
        answerAsDemo();
    }
}

// The answer of a row action goes to the record with the sent ID as the list holds it when the
// answer comes, not to the row that was tapped.
TEST_F(KQPositonManageControllerTest, ARowAnswerFindsItsPositionAfterAReload) {
    answerOffers({offer("1", "甲"), offer("2", "乙"), offer("3", "丙")});
    auto list = openList();
    ASSERT_EQ(list->dataArr().size(), 3u);
    backend->holdAnswers([](const sandbox::BackendRequest& request) { return request.action == "StopOrOpenJobOffers"; });
    backend->handle("MemberContacts", "StopOrOpenJobOffers",
                    [](const sandbox::BackendRequest&) { return sandbox::envelope("1", ""); });
    ASSERT_TRUE(driver.tap(cellAt(*list, 0)->stateBtn()));  // closes "1"
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));

    // Meanwhile a reload brings a shorter list in another order.
    answerOffers({offer("2", "乙"), offer("1", "甲")});
    // Position 1 was tapped at index 0 and now sits at index 1, with position 2 in its old place.
    // An answer applied by row would close position 2.
    list->getData();
    // Waits for the new size and not for all answers, because the stop answer is still being held.
    ASSERT_TRUE(waitFor([&] { return list->dataArr().size() == 2u; }));
    backend->releaseHeld();
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(list->dataArr()[0]->ID, "2");
    EXPECT_EQ(list->dataArr()[0]->PostStatus, "1");
    EXPECT_EQ(list->dataArr()[1]->ID, "1");
    EXPECT_EQ(list->dataArr()[1]->PostStatus, "2");
    EXPECT_EQ(cellAt(*list, 1)->stateBtn()->currentTitle(), "开启");
    EXPECT_EQ(cellAt(*list, 0)->stateBtn()->currentTitle(), "关闭");

    // A position the reload dropped gets nothing, and nothing else does.
    backend->holdAnswers([](const sandbox::BackendRequest& request) { return request.action == "StopOrOpenJobOffers"; });
    ASSERT_TRUE(driver.tap(cellAt(*list, 0)->stateBtn()));  // closes "2"
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
    // Position 2, whose answer is held, is missing from this load, and position 1 comes back
    // closed. The late answer finds no record with its ID and must leave position 1 as it is.
    answerOffers({offer("1", "甲", "2")});
    list->getData();
    ASSERT_TRUE(waitFor([&] { return list->dataArr().size() == 1u; }));
    backend->releaseHeld();
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(list->dataArr()[0]->ID, "1");
    EXPECT_EQ(list->dataArr()[0]->PostStatus, "2");
}

TEST_F(KQPositonManageControllerTest, ReceivedResumesCountComesBackWithoutAReload) {
    auto list = openList();
    auto cell = cellAt(*list, 1);
    const std::string id = cell->model()->ID;
    const size_t loads = requestCount("GetJobOffers");
    // Offline, the screen loads no resumes, so leaving it tells nothing.
    failToAnswer("MemberContacts", "GetResumePersonalInfo");
    ASSERT_TRUE(driver.tap(cell->goResumeBtn()));
    EXPECT_EQ(topClassName(), "KQPositonRecieveResumeController");
    auto resumes = std::dynamic_pointer_cast<KQPositonRecieveResumeController>(
        driver.navigationController()->topViewController());
    EXPECT_EQ(resumes->ID(), id);
    // The list puts this callback on the screen when it opens it. It is checked here because the
    // last part of the test calls it directly, where an empty function would throw.
    ASSERT_TRUE(resumes->needsRefreshData());
    ASSERT_TRUE(waitForRequest("GetResumePersonalInfo"));
    ASSERT_TRUE(allAnswersLanded());
    ASSERT_TRUE(driver.tapBack());
    EXPECT_EQ(list->dataArr()[1]->NewCount, cell->model()->NewCount);

    // Three unread resumes loaded: leaving writes 3.
    backend->handle("MemberContacts", "GetResumePersonalInfo", [](const sandbox::BackendRequest&) {
        nlohmann::json rows = nlohmann::json::array();
        // Rows 0 to 2 are unread and rows 3 and 4 are not, so counting all the rows would give 5
        // instead of 3.
        for (int i = 0; i < 5; ++i)
            rows.push_back({{"UserId", std::to_string(i)}, {"EnterpriseUnreadStatus", i < 3}});
        auto answer = sandbox::envelope("1", "", rows);
        answer["timeFlag"] = "2026-12-02 09:00:00";
        return answer;
    });
    ASSERT_TRUE(driver.tap(cellAt(*list, 1)->goResumeBtn()));
    // The first visit has already sent one such request, so the second visit waits for the count
    // to reach 2 and the third for 3.
    ASSERT_TRUE(waitForRequest("GetResumePersonalInfo", 2));
    ASSERT_TRUE(allAnswersLanded());
    ASSERT_TRUE(driver.tapBack());
    driver.settle();
    EXPECT_EQ(list->dataArr()[1]->NewCount, "3");

    // A count the screen hands over shows at once (offline: the screen itself reports none).
    failToAnswer("MemberContacts", "GetResumePersonalInfo");
    ASSERT_TRUE(driver.tap(cellAt(*list, 1)->goResumeBtn()));
    resumes = std::dynamic_pointer_cast<KQPositonRecieveResumeController>(
        driver.navigationController()->topViewController());
    ASSERT_TRUE(waitForRequest("GetResumePersonalInfo", 3));
    ASSERT_TRUE(allAnswersLanded());
    // Called as the screen would call it. With its own load failed, the screen reports nothing on
    // leaving, so the 2 is not overwritten on the way back.
    resumes->needsRefreshData()(2);
    ASSERT_TRUE(driver.tapBack());
    driver.settle();
    EXPECT_EQ(list->dataArr()[1]->NewCount, "2");
    auto shown = cellAt(*list, 1);
    EXPECT_FALSE(shown->resumeCount()->isHidden());
    EXPECT_EQ(shown->resumeCount()->currentTitle(), "2");
    // Three visits and two changed counts later there is still no new load; the numbers went
    // straight into the record.
    EXPECT_EQ(requestCount("GetJobOffers"), loads);
}

TEST_F(KQPositonManageControllerTest, AFailedLoadKeepsTheRowsUnderTheNoNetworkView) {
    auto list = openList();
    ASSERT_EQ(list->dataArr().size(), 100u);
    failToAnswer("MemberContacts", "GetJobOffers");
    list->getData();
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_NE(driver.findByClassName("NoNetWorkView"), nullptr);
    // No answer is not the same as an empty answer: the rows already loaded are kept here, while
    // an answer without a list empties them.
    EXPECT_EQ(list->dataArr().size(), 100u);
    // A failed load has to end the refreshing state too, or the header would go on spinning.
    EXPECT_FALSE(list->tableView()->refreshHeader()->isRefreshing());

    answerAsDemo();
    list->getData();
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(driver.findByClassName("NoNetWorkView"), nullptr);
    EXPECT_EQ(list->dataArr().size(), 100u);
}

TEST_F(KQPositonManageControllerTest, AnyAnswerIsMappedAndOneWithoutAListEmptiesIt) {
    // The status "0" comes with one position and a message. The list takes the position whatever
    // the status says and doesn't show the message.
    backend->handle("MemberContacts", "GetJobOffers", [](const sandbox::BackendRequest&) {
        return sandbox::envelope("0", "暂无职位信息", nlohmann::json::array({offer("7", "庚")}));
    });
    auto list = openList();
    ASSERT_EQ(list->dataArr().size(), 1u);
    EXPECT_FALSE(driver.hasText("暂无职位信息"));
    backend->handle("MemberContacts", "GetJobOffers",
                    [](const sandbox::BackendRequest&) { return sandbox::envelope("0", "出错了"); });
    list->getData();
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_TRUE(list->dataArr().empty());
    EXPECT_EQ(list->tableView()->numberOfSections(), 0);
}

TEST_F(KQPositonManageControllerTest, TheFormGetsACopyAndASavedFormReloadsTheList) {
    kqx::testing::ScopedScene form(KQPositonManageController::kStoryboard, KQPositonManageController::kFormScene,
                                   [] { return std::make_shared<FormStandIn>(); });
    auto list = openList();
    const size_t loads = requestCount("GetJobOffers");

    // New position.
    ASSERT_TRUE(driver.tapText("新增职位"));
    auto added = std::dynamic_pointer_cast<FormStandIn>(driver.navigationController()->topViewController());
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(added->isAdd);
    // For a new position the form gets no record, only isAdd; for a change it is the other way
    // round, as checked below.
    EXPECT_EQ(added->model, nullptr);
    // Back without saving: no reload.
    ASSERT_TRUE(driver.tapBack());
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(requestCount("GetJobOffers"), loads);

    // Changing a row edits a copy.
    ASSERT_TRUE(driver.tap(cellAt(*list, 0)->editPositonBtn()));
    auto changed = std::dynamic_pointer_cast<FormStandIn>(driver.navigationController()->topViewController());
    ASSERT_NE(changed, nullptr);
    EXPECT_FALSE(changed->isAdd);
    ASSERT_NE(changed->model, nullptr);
    // It must be another object with the same ID. With a shared record, edits that are never saved
    // would already show in the list.
    EXPECT_NE(changed->model, list->dataArr()[0]);
    EXPECT_EQ(changed->model->ID, kNewest);
    changed->model->PostName = "改过的名字";
    EXPECT_EQ(list->dataArr()[0]->PostName, "抛光工");

    // Saved: the list reloads when shown again.
    changed->saved();
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(requestCount("GetJobOffers"), loads + 1);
    // The flag is used up by the reload, so a later return to the list doesn't load again.
    EXPECT_FALSE(list->isNeedRefresh());
}

TEST_F(KQPositonManageControllerTest, ADeletedPositionLeavesWithoutARequest) {
    auto list = openList();
    // A row from the middle, so removing merely the first or the last one would be noticed. The ID
    // is copied because the record itself leaves the list.
    const std::string gone = list->dataArr()[2]->ID;
    const size_t loads = requestCount("GetJobOffers");
    // The list acts on the deletion when it is shown again, so it has to be covered by another
    // screen while the flag and the ID are set.
    push(std::make_shared<ui::ViewController>());
    list->setIsNeedDelete(true);
    list->setDeleteID(gone);
    ASSERT_TRUE(driver.tapBack());
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(list->dataArr().size(), 99u);
    EXPECT_EQ(sectionOf(*list, gone), -1);
    EXPECT_EQ(list->tableView()->numberOfSections(), 99);
    // Cleared once the row is gone, so the next return doesn't look for the same ID again.
    EXPECT_FALSE(list->isNeedDelete());
    EXPECT_EQ(requestCount("GetJobOffers"), loads);
}

TEST_F(KQPositonManageControllerTest, SelectingARowPreviewsItAsSeekersSeeIt) {
    auto list = openList();
    // The row is selected and the delegate method then called by hand, the two things a tap would
    // do. Without a selection to begin with, the later check that it was cleared would prove
    // nothing.
    list->tableView()->selectRowAtIndexPath(ui::IndexPath{0, 0}, false, ui::TableViewScrollPosition::None);
    list->tableViewDidSelectRowAtIndexPath(*list->tableView(), {0, 0});
    driver.settle();
    auto details =
        std::dynamic_pointer_cast<KQPositionDetailsController>(driver.navigationController()->topViewController());
    ASSERT_NE(details, nullptr);
    EXPECT_TRUE(list->tableView()->indexPathForSelectedRow() == std::nullopt);
    ASSERT_NE(details->model(), nullptr);
    EXPECT_EQ(details->model()->ID, kNewest);
    EXPECT_EQ(details->model()->PostName, "抛光工");
    EXPECT_TRUE(details->isHiddenBottomView());
    // Lets requests sent by the opened screen finish, so no answer arrives after the test has
    // ended.
    ASSERT_TRUE(allAnswersLanded());
}

}  // namespace
