// The company's interview management and applicant management, with their filter choosers,
// against the backend on loopback.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/models/KQReceiveResumeModel.h"
#include "Classes/Kit/models/KQShowsCandidateManagement.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Talent/KQApplicantChooseItemController.h"
#include "Classes/Talent/KQApplicantManageController.h"
#include "Classes/Talent/KQInterviewManageCell.h"
#include "Classes/Talent/KQInterviewManageChooseItemController.h"
#include "Classes/Talent/KQInterviewManageController.h"
#include "Classes/Talent/KQInterviewManageResumeController.h"
#include "Classes/Talent/KQRecieveResumeCell.h"
#include "Classes/Talent/KQResumeDetailsBottomView.h"
#include "Classes/Talent/KQResumeInfoController.h"
#include "Classes/Talent/TalentScenes.h"
#include "platform/base/Date.h"
#include "platform/base/RecordMapper.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "sandbox/BackendServer.h"
#include "tests/support/AccountScreensFixture.h"

namespace {

// The actions behind the two lists and the position chooser. Scripts, waits and request counts go
// by these names, so one that differs from what the screens send would leave a test waiting.
constexpr const char* kInvitedAction = "MyInviteJobOffers";
constexpr const char* kApplicantsAction = "CompanyResumesReceived";
constexpr const char* kPositionsAction = "GetInviteJobOffers";
// Goes out as timeFlag in the scripted answers and is expected back as CreateDateTime in the
// requests that follow the first page.
constexpr const char* kAnchor = "2026-12-02 09:00:00";

// A scripted page of `items` candidates "u<first>"..., anchored at kAnchor, with the total count.
nlohmann::json candidatesPage(int items, int first = 1, std::optional<int> count = std::nullopt) {
    // The ids run on from `first`: candidatesPage(3, 100) gives u100, u101 and u102, which lets a
    // test tell by id which answer a row came from.
    nlohmann::json list = nlohmann::json::array();
    for (int i = first; i < first + items; ++i)
        list.push_back({{"UserId", "u" + std::to_string(i)},
                        {"RealName", "候选人" + std::to_string(i)},
                        {"Phone", "139-0013 9000"},
                        {"CreateDateTime", "2026-12-01 10:00"}});
    auto answer = sandbox::envelope("1", "", list);
    answer["timeFlag"] = kAnchor;
    // Without a count the field is left out altogether, which is not the same answer as a count of
    // 0.
    if (count) answer["Count"] = *count;
    return answer;
}

// Signs in as the company and gives the tests their steps on a list: open it, script its answers,
// load more, pull and choose a filter. The steps that cause a request return only after it was
// seen or the wait failed, and report failure as null or false, so callers wrap them in ASSERT.
class KQCandidateManagementTest : public kqx::testing::AccountScreensTest {
  protected:
    void SetUp() override {
        AccountScreensTest::SetUp();
        registerTalentScenes();
        signIn(kCompanyId, "1");
    }

    // What the company centre's rows do: the scene of its storyboard, pushed.
    template <class Screen>
    std::shared_ptr<Screen> open(const char* scene, const std::string& action) {
        // The scenes come from the registration in SetUp. A missing factory or a scene of another
        // class ends in null here, before anything is pushed.
        auto board = ui::Storyboard::storyboardWithName(KQShowsCandidateManagement::kStoryboard);
        auto made = ui::Storyboard::sceneFactory(KQShowsCandidateManagement::kStoryboard, scene);
        auto screen = made ? std::dynamic_pointer_cast<Screen>(made()) : nullptr;
        if (!screen) return nullptr;
        show(std::make_shared<ui::ViewController>());
        push(screen);
        // Waits for the list's own first request and then for the answers, so a test gets a list
        // whose first load is over, whether it brought rows or failed.
        if (!waitForRequest(action)) return nullptr;
        allAnswersLanded();
        return screen;
    }

    std::vector<sandbox::BackendRequest> sent(const std::string& action) {
        // Keeps the order of the backend's record: the tests read the first request with at(0) and
        // the latest with back(). Calling clearRequests on the backend starts the record afresh.
        std::vector<sandbox::BackendRequest> found;
        for (auto& request : backend->requests())
            if (request.action == action) found.push_back(std::move(request));
        return found;
    }

    void script(const std::string& action,
                std::function<nlohmann::json(const sandbox::BackendRequest&)> answer) {
        // A later script for the same action takes the place of the earlier answer, which lets a
        // test go from a failing backend to a working one.
        backend->handle("MemberContacts", action, std::move(answer));
    }

    // The list's action answers one candidate: a demo application, in the state its Status says.
    void scriptCandidate(const std::string& action, const std::string& userId, const std::string& positionId,
                         const std::string& status) {
        const nlohmann::json row = {{"UserId", userId},
                                    {"ToUserId", userId},
                                    {"RealName", "候选人"},
                                    {"PositionId", positionId},
                                    {"Status", status}};
        // The row is captured by value because the handler runs after this function has returned.
        // It gives the same status on each request, whatever moves are made in between.
        script(action, [row](const sandbox::BackendRequest&) {
            auto answer = sandbox::envelope("1", "", nlohmann::json::array({row}));
            answer["timeFlag"] = kAnchor;
            answer["Count"] = 1;
            return answer;
        });
    }

    bool loadMore(const std::shared_ptr<KQCandidateFilterListController>& list, const std::string& action) {
        // The count is taken before the drag, so that the wait is for one more request and is not
        // met by an earlier one.
        const size_t before = sent(action).size();
        dragToEnd(list->tableView());
        if (!waitForRequest(action, before + 1)) return false;
        allAnswersLanded();
        return true;
    }

    bool pull(const std::shared_ptr<KQCandidateFilterListController>& list, const std::string& action) {
        const size_t before = sent(action).size();
        // Starts the header's refresh directly instead of by a drag. The helper does not look at
        // what kind of request follows, since that depends on whether the list has loaded before.
        list->tableView()->refreshHeader()->beginRefreshing();
        if (!waitForRequest(action, before + 1)) return false;
        allAnswersLanded();
        return true;
    }

    // Opens the filter's chooser, picks the option with that text and comes back.
    bool chooseOption(const std::shared_ptr<KQCandidateFilterListController>& list, int filter,
                      const std::string& text) {
        // Returns false when the top screen is no filter chooser, when no options arrive or when
        // no option has exactly this text. After a pick the list is on top again, and its new
        // request is left for the caller to wait for.
        list->chooseFilter(filter);
        driver.settle();
        auto chooser = std::dynamic_pointer_cast<KQFilterChooserController>(
            driver.navigationController()->topViewController());
        if (!chooser) return false;
        // The position chooser loads its options; the others have them at once.
        if (!waitFor([&] { return !chooser->dataArr().empty(); })) return false;
        driver.settle();
        for (size_t row = 0; row < chooser->dataArr().size(); ++row) {
            if (chooser->dataArr()[row]->text != text) continue;
            const bool picked = driver.selectRow(chooser->tableView(), 0, static_cast<int>(row));
            driver.settle();
            return picked;
        }
        return false;
    }
};

// --- Interview management

TEST_F(KQCandidateManagementTest, InterviewsPageMoreThenNewFromTheAnchor) {
    // The script tells the two kinds of request apart by OperateType. Page 1 gives u1 to u10, page
    // 2 starts at (2 - 1) * 10 + 1 = 11, and a request for newer rows gives u100 to u102. Together
    // they are 10 + 10 + 3 = 23, the Count in each answer.
    script(kInvitedAction, [](const sandbox::BackendRequest& request) {
        if (request.valueOr("OperateType") == "new") return candidatesPage(3, 100, 23);
        return candidatesPage(10, (std::stoi(request.valueOr("PageIndex")) - 1) * 10 + 1, 23);
    });
    auto list =
        open<KQInterviewManageController>(KQShowsCandidateManagement::kInterviewScene, kInvitedAction);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->title(), "面试管理");
    const auto first = sent(kInvitedAction).at(0);
    EXPECT_EQ(headerNames(first),
              (std::vector<std::string>{"userId", "userPwd", "PositionManagementId", "JobType", "Gender",
                                        "OperateType", "CreateDateTime", "PageIndex", "PageSize"}));
    EXPECT_EQ(first.valueOr("OperateType"), "more");
    // The first load has no anchor yet. The fallback text shows that the field is sent and empty,
    // not left out.
    EXPECT_EQ(first.valueOr("CreateDateTime", "(absent)"), "");
    EXPECT_EQ(first.valueOr("PageIndex"), "1");
    EXPECT_EQ(first.valueOr("PageSize"), "10");
    EXPECT_EQ(list->dataArr().size(), 10u);

    ASSERT_TRUE(loadMore(list, kInvitedAction));
    EXPECT_EQ(sent(kInvitedAction).back().valueOr("OperateType"), "more");
    EXPECT_EQ(sent(kInvitedAction).back().valueOr("PageIndex"), "2");
    // From the second request on, the anchor of the first answer goes along.
    EXPECT_EQ(sent(kInvitedAction).back().valueOr("CreateDateTime"), kAnchor);
    EXPECT_EQ(list->dataArr().size(), 20u);

    ASSERT_TRUE(pull(list, kInvitedAction));
    const auto newer = sent(kInvitedAction).back();
    EXPECT_EQ(newer.valueOr("OperateType"), "new");
    EXPECT_EQ(newer.valueOr("CreateDateTime"), kAnchor);
    // The script does not read the index of a request for newer rows; this only fixes what is sent
    // once two pages are in.
    EXPECT_EQ(newer.valueOr("PageIndex"), "2");
    // The three newer rows go in front of the twenty already there, so u100 is now the first.
    ASSERT_EQ(list->dataArr().size(), 23u);
    EXPECT_EQ(list->dataArr()[0]->UserId, "u100");
    // The list holds the answer's Count: no more to ask for.
    EXPECT_EQ(list->tableView()->refreshFooter()->state(), ui::RefreshState::NoMoreData);
}

// The message depends on the Count that comes with the refusal: 5 gives one text, while 0 and a
// missing Count both give the other. The message in the envelope itself, "x", is not what is
// shown.
TEST_F(KQCandidateManagementTest, ARefusedPullSaysWhyByItsCount) {
    struct Case {
        std::optional<int> count;
        const char* message;
    } cases[] = {{5, "没有邀请面试哦"}, {0, "没有更多邀请面试了"}, {std::nullopt, "没有更多邀请面试了"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // A copy of its own for the handler, which would otherwise hold a reference into the
        // loop's case.
        const auto count = c.count;
        script(kInvitedAction, [count](const sandbox::BackendRequest&) {
            auto answer = sandbox::envelope("0", "x");
            if (count) answer["Count"] = *count;
            return answer;
        });
        // The screen is pushed by hand, as open would first wait for all answers to land, and the
        // message is to be watched for from the push on. Each case gets a new list, so that each
        // refusal meets a first load.
        show(std::make_shared<ui::ViewController>());
        auto made = ui::Storyboard::sceneFactory(KQShowsCandidateManagement::kStoryboard,
                                                 KQShowsCandidateManagement::kInterviewScene);
        push(made());
        EXPECT_TRUE(waitForHud(c.message));
        allAnswersLanded();
        backend->clearRequests();
    }
}

TEST_F(KQCandidateManagementTest, FiltersSendTheirValuesShowTheirCaptionsAndRestartOnReturn) {
    script(kPositionsAction, [](const sandbox::BackendRequest&) {
        return sandbox::envelope(
            "1", "",
            nlohmann::json::array({{{"ID", "810001"}, {"PostName", "微镶工"}, {"IsInvite", "False"}}}));
    });
    // A total of 40 keeps more rows to come after any restart, which is why the footer is expected
    // to be idle below.
    script(kInvitedAction, [](const sandbox::BackendRequest& request) {
        return candidatesPage(10, (std::stoi(request.valueOr("PageIndex")) - 1) * 10 + 1, 40);
    });
    auto list =
        open<KQInterviewManageController>(KQShowsCandidateManagement::kInterviewScene, kInvitedAction);
    ASSERT_NE(list, nullptr);
    // Brings the list to 20 rows on two pages first. Only then do 10 rows and a next page of 2
    // prove that choosing a filter started the list over.
    ASSERT_TRUE(loadMore(list, kInvitedAction));
    // Each filter is set and then put back to "不限", so it does not carry over into the cases of
    // the next one. "不限" sends an empty value and brings back the filter's own name as caption.
    // For gender the caption and the value differ: "女" sends 0 and "男" sends 1.
    struct Case {
        int filter;
        const char* option;
        const char* header;
        const char* sent;
        const char* caption;
    } cases[] = {
        {KQInterviewManageController::kPosition, "微镶工", "PositionManagementId", "810001", "微镶工"},
        {KQInterviewManageController::kPosition, "不限", "PositionManagementId", "", "职位"},
        {KQInterviewManageController::kType, "全职", "JobType", "全职", "全职"},
        {KQInterviewManageController::kType, "不限", "JobType", "", "类型"},
        {KQInterviewManageController::kGender, "女", "Gender", "0", "女"},
        {KQInterviewManageController::kGender, "男", "Gender", "1", "男"},
        {KQInterviewManageController::kGender, "不限", "Gender", "", "性别"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.header) + " " + c.option);
        const size_t before = sent(kInvitedAction).size();
        ASSERT_TRUE(chooseOption(list, c.filter, c.option));
        ASSERT_TRUE(waitForRequest(kInvitedAction, before + 1));
        allAnswersLanded();
        // Exactly one request per choice: coming back from the chooser and taking over the option
        // must not each reload the list.
        EXPECT_EQ(sent(kInvitedAction).size(), before + 1);
        const auto restart = sent(kInvitedAction).back();
        EXPECT_EQ(restart.valueOr(c.header, "(absent)"), c.sent);
        EXPECT_EQ(restart.valueOr("OperateType"), "more");
        EXPECT_EQ(restart.valueOr("PageIndex"), "1");
        EXPECT_EQ(list->captionLabel(c.filter)->text(), c.caption);
        EXPECT_EQ(list->dataArr().size(), 10u);
        // The restarted list has page 1, so the next drag is to ask for page 2.
        EXPECT_EQ(list->loadMorePage(), 2);
        EXPECT_EQ(list->tableView()->refreshFooter()->state(), ui::RefreshState::Idle);
    }
    // The position chooser asked for the company's own positions, a hundred at once.
    const auto positions = sent(kPositionsAction).at(0);
    EXPECT_EQ(positions.valueOr("ToUserId"), kCompanyId);
    EXPECT_EQ(positions.valueOr("PageSize"), "100");
    EXPECT_EQ(positions.valueOr("OperateType"), "more");
}

TEST_F(KQCandidateManagementTest, ThePositionChooserListsAllFirstEvenWithoutPositions) {
    // The backend accepts the request but has no positions, so the one option expected below can
    // only come from the chooser itself.
    script(kPositionsAction, [](const sandbox::BackendRequest&) {
        return sandbox::envelope("1", "", nlohmann::json::array());
    });
    auto list =
        open<KQApplicantManageController>(KQShowsCandidateManagement::kApplicantScene, kApplicantsAction);
    ASSERT_NE(list, nullptr);
    list->chooseFilter(KQApplicantManageController::kPosition);
    driver.settle();
    // The options depend on the answer about positions, so the chooser is looked at only after
    // that has landed.
    ASSERT_TRUE(allAnswersLanded());
    auto chooser = std::dynamic_pointer_cast<KQApplicantChooseItemController>(
        driver.navigationController()->topViewController());
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->title(), "选择职位");
    ASSERT_EQ(chooser->dataArr().size(), 1u);
    EXPECT_EQ(chooser->dataArr()[0]->text, "不限");
}

// A pull that did not arrive used to leave the header spinning, so that the list could not be
// pulled again; a first load that did not arrive raised the load-more page all the same.
TEST_F(KQCandidateManagementTest, AfterAnOfflinePullAPullSendsAgainAndLoadMoreAsksPageTwo) {
    // Set before the screen opens, so that the very first load fails.
    failToAnswer("MemberContacts", kInvitedAction);
    auto list =
        open<KQInterviewManageController>(KQShowsCandidateManagement::kInterviewScene, kInvitedAction);
    ASSERT_NE(list, nullptr);
    // An idle header can be pulled again, and a next page still at 1 means the failed load was not
    // counted as a page.
    EXPECT_EQ(list->tableView()->refreshHeader()->state(), ui::RefreshState::Idle);
    EXPECT_NE(driver.findByClassName("NoNetWorkView"), nullptr);
    EXPECT_EQ(list->loadMorePage(), 1);

    script(kInvitedAction, [](const sandbox::BackendRequest& request) {
        return candidatesPage(10, (std::stoi(request.valueOr("PageIndex")) - 1) * 10 + 1, 30);
    });
    ASSERT_TRUE(pull(list, kInvitedAction));
    // The failed load left neither rows nor an anchor, so the pull asks for the first page with
    // "more" and not for newer rows with "new".
    EXPECT_EQ(sent(kInvitedAction).back().valueOr("OperateType"), "more");
    EXPECT_EQ(driver.findByClassName("NoNetWorkView"), nullptr);
    // The drag asks for page 2 only if the pull counted as page 1; a page number raised by the
    // failed load would show here as 3.
    ASSERT_TRUE(loadMore(list, kInvitedAction));
    EXPECT_EQ(sent(kInvitedAction).back().valueOr("PageIndex"), "2");
    EXPECT_EQ(list->dataArr().size(), 20u);
}

// An answer asked under the old filters used to land under the new captions.
TEST_F(KQCandidateManagementTest, AnAnswerAskedBeforeAFilterChangeIsDropped) {
    script(kApplicantsAction, [](const sandbox::BackendRequest& request) {
        // Rows for women start at u500 and the others at u1, so a row's id shows under which
        // filter it was asked for.
        const bool women = request.valueOr("Gender") == "0";
        return candidatesPage(20, women ? 500 : (std::stoi(request.valueOr("PageIndex")) - 1) * 20 + 1);
    });
    auto list =
        open<KQApplicantManageController>(KQShowsCandidateManagement::kApplicantScene, kApplicantsAction);
    ASSERT_NE(list, nullptr);
    // Holds back only requests without a gender, that is, the load-more asked before the filter
    // changes. The request under the new filter passes.
    backend->holdAnswers([](const sandbox::BackendRequest& request) {
        return request.action == kApplicantsAction && request.valueOr("Gender").empty();
    });
    dragToEnd(list->tableView());
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
    ASSERT_TRUE(chooseOption(list, KQApplicantManageController::kGender, "女"));
    // The third request is the filtered one, after the first load and the held load-more.
    ASSERT_TRUE(waitForRequest(kApplicantsAction, 3));
    // The old answer, with u21 to u40, arrives only now. Had it been taken in, the list would not
    // be just u500 to u519 and the next page would not be 2.
    backend->releaseHeld();
    allAnswersLanded();
    ASSERT_EQ(list->dataArr().size(), 20u);
    EXPECT_EQ(list->dataArr().front()->UserId, "u500");
    EXPECT_EQ(list->dataArr().back()->UserId, "u519");
    EXPECT_EQ(list->loadMorePage(), 2);
}

TEST_F(KQCandidateManagementTest, TheCallAsksFirstAndDialsOnlyANumbersCharacters) {
    struct Case {
        const char* phone;
        const char* button;
        std::optional<std::string> dialled;
    } cases[] = {
        {"139-0013 9000", "拨打", "tel:139-0013 9000"},
        {"13900139000;evil://x", "拨打", "tel:13900139000"},
        {"13900139000", "取消", std::nullopt},
        {"没有号码", "拨打", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phone);
        auto record = std::make_shared<KQReceiveResumeModel>();
        record->Phone = c.phone;
        auto cell = KQInterviewManageCell::make();
        cell->setModel(record);
        // The application keeps the opened addresses of the earlier cases, so each case compares
        // with the count from before its own call.
        const size_t opened = ui::Application::shared().openedURLs().size();
        cell->call();
        driver.settle();
        ASSERT_TRUE(waitForAlert(std::string("拨打：") + c.phone + "？"));
        EXPECT_EQ(driver.alertButtonTitles(), (std::vector<std::string>{"取消", "拨打"}));
        ASSERT_TRUE(driver.pressAlertButton(c.button));
        driver.settle();
        const auto& urls = ui::Application::shared().openedURLs();
        if (c.dialled) {
            ASSERT_EQ(urls.size(), opened + 1);
            EXPECT_EQ(urls.back(), *c.dialled);
        } else {
            EXPECT_EQ(urls.size(), opened);
        }
    }
}

TEST_F(KQCandidateManagementTest, ARowOpensItsResume) {
    script(kInvitedAction, [](const sandbox::BackendRequest&) { return candidatesPage(3, 1, 3); });
    auto list =
        open<KQInterviewManageController>(KQShowsCandidateManagement::kInterviewScene, kInvitedAction);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(driver.selectRow(list->tableView(), 0, 1));
    driver.settle();
    auto resume = std::dynamic_pointer_cast<KQInterviewManageResumeController>(
        driver.navigationController()->topViewController());
    ASSERT_NE(resume, nullptr);
    // The page holds the same record object as the list, not a copy. That is how a change made on
    // the page reaches the row.
    EXPECT_EQ(resume->model(), list->dataArr()[1]);
    allAnswersLanded();
}

// --- Applicant management

TEST_F(KQCandidateManagementTest, ApplicantsSendFourFiltersAndAllRestoresTheCaptions) {
    auto list =
        open<KQApplicantManageController>(KQShowsCandidateManagement::kApplicantScene, kApplicantsAction);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->title(), "求职者管理");
    // The first request names all four filters with empty values. They are sent even when nothing
    // is chosen.
    const auto first = sent(kApplicantsAction).at(0);
    for (const char* header : {"PositionManagementId", "WorkYears", "JobType", "Gender"})
        EXPECT_EQ(first.valueOr(header, "(absent)"), "") << header;
    EXPECT_EQ(first.valueOr("PageSize"), "20");
    // The demo company's applicants run over a page.
    EXPECT_EQ(list->dataArr().size(), 20u);

    // Each filter is set and then released. The captions go back to the filter's name, and after
    // the last pair the request must look like the very first one again.
    const struct {
        int filter;
        const char* option;
        const char* caption;
    } choices[] = {
        {KQApplicantManageController::kExperience, "3-4年", "3-4年"},
        {KQApplicantManageController::kExperience, "不限", "经验"},
        {KQApplicantManageController::kType, "兼职", "兼职"},
        {KQApplicantManageController::kType, "不限", "类型"},
        {KQApplicantManageController::kGender, "男", "男"},
        {KQApplicantManageController::kGender, "不限", "性别"},
    };
    for (const auto& c : choices) {
        SCOPED_TRACE(c.option);
        const size_t before = sent(kApplicantsAction).size();
        ASSERT_TRUE(chooseOption(list, c.filter, c.option));
        ASSERT_TRUE(waitForRequest(kApplicantsAction, before + 1));
        allAnswersLanded();
        EXPECT_EQ(list->captionLabel(c.filter)->text(), c.caption);
    }
    const auto last = sent(kApplicantsAction).back();
    for (const char* header : {"PositionManagementId", "WorkYears", "JobType", "Gender"})
        EXPECT_EQ(last.valueOr(header, "(absent)"), "") << header;
    EXPECT_EQ(last.valueOr("PageIndex"), "1");
    // The position was never chosen, so its caption must have stayed as it was through all the
    // other choices.
    EXPECT_EQ(list->captionLabel(KQApplicantManageController::kPosition)->text(), "职位");
}

TEST_F(KQCandidateManagementTest, AnInvitedApplicantShowsGreyOnReturnWithoutARequest) {
    script(kApplicantsAction, [](const sandbox::BackendRequest&) { return candidatesPage(3); });
    auto list =
        open<KQApplicantManageController>(KQShowsCandidateManagement::kApplicantScene, kApplicantsAction);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(driver.selectRow(list->tableView(), 0, 0));
    driver.settle();
    auto info =
        std::dynamic_pointer_cast<KQResumeInfoController>(driver.navigationController()->topViewController());
    ASSERT_NE(info, nullptr);
    // The info page works on the list's own record. The flag set on it below is therefore seen by
    // the list without any answer from the backend.
    EXPECT_EQ(info->model(), list->dataArr()[0]);
    allAnswersLanded();
    // What an invitation sent from the info page does to the record.
    info->model()->IsInvite = true;
    // Counted after the info page's answers have landed, so a later difference could only come
    // from the return to the list.
    const size_t asked = sent(kApplicantsAction).size();
    ASSERT_TRUE(driver.tapBack());
    driver.settle();
    allAnswersLanded();
    EXPECT_EQ(sent(kApplicantsAction).size(), asked);
    auto cell =
        std::dynamic_pointer_cast<KQRecieveResumeCell>(list->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(cell, nullptr);
    // The row was drawn again from the shared record on return. The second row, whose record was
    // not touched, keeps its normal colour and shows that the grey belongs to the one applicant.
    EXPECT_EQ(cell->name()->textColor(), ui::Color::lightGray());
    auto other =
        std::dynamic_pointer_cast<KQRecieveResumeCell>(list->tableView()->cellForRowAtIndexPath({0, 1}));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->name()->textColor(), ui::Color::white(0, 0.9));
}

// After a hire, a rejection or a return to pending from a resume page the bar kept offering the
// same move, and the list the page came from did not reload on return.
TEST_F(KQCandidateManagementTest, AStateMovedOnAResumePageShowsInItsBarAndReloadsTheList) {
    // One step of the bar: the title its main button must have before, the question it asks, the
    // action it sends, the status the record then has and the title the button has after.
    struct Move {
        const char* title;
        const char* question;
        const char* action;
        const char* status;
        const char* nextTitle;
    };
    // The moves form a chain, each nextTitle being the title of the next move. From status 4
    // hiring leads to 6, rejecting to 9 and returning to pending to 3, where the button offers an
    // invitation.
    const Move hire{"录用", "您确定录用此简历吗?", "CompanyOffer", "6", "录用后不适合"};
    const Move reject{"录用后不适合", "您确定淘汰此简历吗?", "EliminateResumes", "9", "返回待处理"};
    const Move toPending{"返回待处理", "您确定把此简历返回待处理吗?", "ResumePending", "3", "面试邀请"};
    // The second case starts at status 6, so its bar opens on the rejection and runs only the last
    // two moves.
    struct Case {
        const char* name;
        const char* scene;
        const char* action;
        // A demo application of the demo company and the state it stands in.
        const char* userId;
        const char* positionId;
        const char* status;
        std::vector<Move> moves;
    } cases[] = {
        {"applicant management, the resume info page", KQShowsCandidateManagement::kApplicantScene,
         kApplicantsAction, kSeekerId, "810002", "4", {hire, reject, toPending}},
        {"interview management, its resume page", KQShowsCandidateManagement::kInterviewScene, kInvitedAction,
         "238605", "810026", "6", {reject, toPending}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The scripted list goes on answering the starting status. The new status found in the
        // list's record further down therefore comes from the resume page and not from a reload.
        scriptCandidate(c.action, c.userId, c.positionId, c.status);
        // The action is compared as text, not as a pointer. The first branch is converted to the
        // base list type because both branches must agree on one type.
        auto list = c.action == std::string(kApplicantsAction)
                        ? std::shared_ptr<KQCandidateFilterListController>(
                              open<KQApplicantManageController>(c.scene, c.action))
                        : open<KQInterviewManageController>(c.scene, c.action);
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(driver.selectRow(list->tableView(), 0, 0));
        driver.settle();
        ASSERT_TRUE(allAnswersLanded());
        auto bar = std::dynamic_pointer_cast<KQResumeDetailsBottomView>(find("resumeDetailsBottomView"));
        ASSERT_NE(bar, nullptr);
        for (const auto& move : c.moves) {
            SCOPED_TRACE(move.action);
            ASSERT_EQ(bar->mainButton()->currentTitle(), move.title);
            // The state is read back while the buttons wait.
            backend->holdAnswers([](const sandbox::BackendRequest& request) {
                return request.action == "GetCompanyResumeDetails";
            });
            ASSERT_TRUE(driver.tap(bar->mainButton()));
            ASSERT_TRUE(waitForAlert(move.question));
            ASSERT_TRUE(driver.pressAlertButton("确定"));
            driver.settle();
            // One held answer means the move itself was accepted and the page is now asking for
            // the new state.
            ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
            driver.settle();
            EXPECT_FALSE(bar->mainButton()->isEnabled());
            EXPECT_FALSE(bar->othersButton()->isEnabled());
            backend->releaseHeld();
            ASSERT_TRUE(allAnswersLanded());
            // Each action occurs once in a case, so a count of 1 shows that the press sent the
            // move a single time.
            EXPECT_EQ(requestCount(move.action), 1u);
            EXPECT_EQ(list->dataArr()[0]->Status, move.status);
            EXPECT_EQ(bar->mainButton()->currentTitle(), move.nextTitle);
            EXPECT_TRUE(bar->mainButton()->isEnabled());
            EXPECT_TRUE(bar->othersButton()->isEnabled());
            // Waits until the HUD text of this move has run out, before the next press on the bar.
            driver.settle(KQProgressHUD::kTextDuration + 0.5);
        }
        // The moves only mark the list as out of date. The reload follows when the list comes back
        // on top, and starts again from page 1.
        EXPECT_TRUE(list->isNeedRefresh());
        const size_t asked = sent(c.action).size();
        ASSERT_TRUE(driver.tapBack());
        driver.settle();
        ASSERT_TRUE(waitForRequest(c.action, asked + 1));
        ASSERT_TRUE(allAnswersLanded());
        EXPECT_EQ(sent(c.action).back().valueOr("PageIndex"), "1");
        // The second case uses two of the same actions, and their counts must start from zero
        // again.
        backend->clearRequests();
    }
}

// A state that cannot be read back after a move offers no move: the old one may be refused.
TEST_F(KQCandidateManagementTest, AStateThatCannotBeReadAfterAMoveOffersNoMove) {
    // Status 4 makes the bar open with the hiring move, the one pressed below.
    scriptCandidate(kInvitedAction, kSeekerId, "810002", "4");
    auto list =
        open<KQInterviewManageController>(KQShowsCandidateManagement::kInterviewScene, kInvitedAction);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(driver.selectRow(list->tableView(), 0, 0));
    ASSERT_TRUE(allAnswersLanded());
    auto bar = std::dynamic_pointer_cast<KQResumeDetailsBottomView>(find("resumeDetailsBottomView"));
    ASSERT_NE(bar, nullptr);
    // Set only after the resume page has loaded, so that the page opens normally and only the
    // reading back after the move fails.
    failToAnswer("MemberContacts", "GetCompanyResumeDetails");
    ASSERT_TRUE(driver.tap(bar->mainButton()));
    ASSERT_TRUE(waitForAlert("您确定录用此简历吗?"));
    ASSERT_TRUE(driver.pressAlertButton("确定"));
    driver.settle();
    ASSERT_TRUE(waitForRequest("GetCompanyResumeDetails"));
    EXPECT_TRUE(waitForHud(KQProgressHUD::kNotNetWorkText));
    ASSERT_TRUE(allAnswersLanded());
    // The answers have all landed, so the button is not just waiting: it stays disabled because
    // the new state is unknown.
    EXPECT_FALSE(bar->mainButton()->isEnabled());
    // The move itself went through, so the list still has to reload on return although the page
    // could not learn the new state.
    EXPECT_TRUE(list->isNeedRefresh());
}

TEST_F(KQCandidateManagementTest, AnApplicationsTimeIsItsHourTodayElseItsDay) {
    const std::string today = base::dates::format(base::Date::now(), "yyyy-MM-dd");
    // A time from today shows as hour and minute, one from another day as month and day:
    // "2021-03-07 18:30" gives "03-07", with or without seconds. A date without a time gives an
    // empty text, and so does a missing one.
    struct Case {
        std::optional<std::string> created;
        const char* shown;
    } cases[] = {
        {today + " 09:05", "09:05"},
        {"2021-03-07 18:30", "03-07"},
        {"2021-03-07 18:30:15", "03-07"},
        {"2021-03-07", ""},
        {std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.created.value_or("(none)"));
        EXPECT_EQ(KQRecieveResumeCell::timeText(c.created), c.shown);
    }
    // The record is built from JSON to take the same mapping as an answer. The key here is
    // "gender" in lower case, and its "1" appears as "男" in the row's joined text.
    auto record = std::make_shared<KQReceiveResumeModel>(
        base::recordFromJson<KQReceiveResumeModel>(nlohmann::json{{"RealName", "王芳"},
                                                                  {"JobType", "全职"},
                                                                  {"WorkYears", "3年"},
                                                                  {"gender", "1"},
                                                                  {"PostName", "珠宝设计师"}}));
    auto cell = KQRecieveResumeCell::make();
    cell->setModel(record);
    EXPECT_EQ(cell->typeTimeGender()->text(), "全职/3年/男");
    EXPECT_EQ(cell->positonName()->text(), "应聘职位：珠宝设计师");
}

TEST_F(KQCandidateManagementTest, ARefusedApplicantsPullSaysNoneFound) {
    // The refusal brings the message "x", yet the list shows its own text that no resume was
    // found.
    refuse("MemberContacts", kApplicantsAction, "x");
    show(std::make_shared<ui::ViewController>());
    push(ui::Storyboard::sceneFactory(KQShowsCandidateManagement::kStoryboard,
                                      KQShowsCandidateManagement::kApplicantScene)());
    EXPECT_TRUE(waitForHud("暂时没有找到简历哦"));
    allAnswersLanded();
}

}  // namespace
