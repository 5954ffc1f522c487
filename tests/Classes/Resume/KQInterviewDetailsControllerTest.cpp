// The interview details of an application against the demo backend on loopback: the blocks,
// the call with its record, the refusal and the evaluation.
#include "Classes/Resume/KQInterviewDetailsController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Jobs/KQPositionAndCompanyDetailsController.h"
#include "Classes/Kit/forms/PlaceholderTextView.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Kit/widgets/RatingBar.h"
#include "Classes/Resume/KQInterviewDetailsEvaluationView.h"
#include "Classes/Resume/KQInterviewDetailsInfoView.h"
#include "Classes/Resume/KQInterviewDetailsModel.h"
#include "Classes/Resume/KQResumeCourseView.h"
#include "Classes/Resume/KQResumeStateCellModel.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "sandbox/BackendServer.h"
#include "tests/support/AccountScreensFixture.h"

namespace {

// The demo seeker's applications (sandbox/data/applications.json).
constexpr const char* kInvited = "810002";       // state 4, address, "075582345678、13912345678"
constexpr const char* kEvaluated = "810025";     // state 6, score 7 with a text
constexpr const char* kNoAddress = "810038";     // state 4, no address
// Opening the screen sends this action, and open() counts it to know when its own request has gone
// out.
constexpr const char* kDetails = "GetPersonalResumeDetails";

class KQInterviewDetailsControllerTest : public kqx::testing::AccountScreensTest {
  protected:
    void SetUp() override {
        AccountScreensTest::SetUp();
        signInAsSeeker();
    }

    // What a resume-state row does: the row's record, then the push.
    std::shared_ptr<KQInterviewDetailsController> open(const std::string& positionId, const std::string& status) {
        // The header is drawn from this record and not from the details answer, so the header
        // checks compare against these values. Status is chosen by the caller and need not agree
        // with what the backend holds.
        auto row = std::make_shared<KQResumeStateCellModel>();
        row->PositionId = positionId;
        row->Status = status;
        row->PostName = "珠宝鉴定师";
        row->PostCity = "广东-深圳 罗湖区";
        row->CompanyName = "深圳金辉珠宝有限公司";
        row->Payroll = "50000-80000元/年";
        row->OperateDate = "2016/05/03 10:00:00";
        auto screen = std::make_shared<KQInterviewDetailsController>();
        screen->setModel(row);
        show(std::make_shared<ui::ViewController>());
        // Counted before the push, so that a second open() in the same test waits for its own
        // request and is not satisfied by the earlier one.
        const size_t asked = requestCount(kDetails);
        push(screen);
        if (!waitForRequest(kDetails, asked + 1)) return nullptr;
        // A refused or failed answer counts as landed too, so the returned screen may lack its
        // blocks or even its container; null means only that no request was seen.
        allAnswersLanded();
        return screen;
    }

    // Goes through the whole log and overwrites the match each time, which leaves the newest
    // request of that action, or nothing when none was sent.
    std::optional<sandbox::BackendRequest> last(const std::string& action) {
        std::optional<sandbox::BackendRequest> found;
        for (auto& request : backend->requests())
            if (request.action == action) found = std::move(request);
        return found;
    }

    // Keeps the headers that the request recognises as its own, in the order they arrived, so
    // comparisons with a list check the order as well as the names.
    static std::vector<std::string> headerNames(const sandbox::BackendRequest& request) {
        std::vector<std::string> names;
        for (const auto& [name, value] : request.rawHeaders)
            if (request.has(name)) names.push_back(name);
        return names;
    }

    // Offers the numbers and chooses one; waits for what follows to land.
    bool call(const std::shared_ptr<KQInterviewDetailsController>& screen, const std::string& number) {
        // False means that a tap or a button was not possible, or that answers did not land. True
        // does not mean a call was placed: a number without digits also ends in true.
        if (!driver.tap(screen->interviewDetailsInfoView()->contactBtn())) return false;
        driver.settle();
        if (!driver.pressAlertButton(number)) return false;
        driver.settle();
        return allAnswersLanded();
    }
};

TEST_F(KQInterviewDetailsControllerTest, TheHeaderShowsTheRowAndTheDetailsAreAskedForTheSeeker) {
    auto screen = open(kInvited, "4");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->title(), "面试");
    EXPECT_EQ(std::dynamic_pointer_cast<ui::Label>(find("postName"))->text(), "珠宝鉴定师");
    // The header shortens the row's values: 广东-深圳 罗湖区 keeps the city alone, 50000-80000元/年 is
    // given in units of ten thousand as 5-8万/年, and the date loses its year and time.
    EXPECT_EQ(std::dynamic_pointer_cast<ui::Label>(find("postCity"))->text(), "深圳");
    EXPECT_EQ(std::dynamic_pointer_cast<ui::Label>(find("payroll"))->text(), "5-8万/年");
    EXPECT_EQ(std::dynamic_pointer_cast<ui::Label>(find("operateDate"))->text(), "05月03日");
    auto sent = last(kDetails);
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(headerNames(*sent), (std::vector<std::string>{"userId", "userPwd", "ToUserId", "PositionId"}));
    // The seeker asks about their own application, so ToUserId is the signed-in account.
    EXPECT_EQ(sent->valueOr("ToUserId"), kSeekerId);
    EXPECT_EQ(sent->valueOr("PositionId"), kInvited);
    ASSERT_NE(screen->interviewDetailsModel(), nullptr);
    // Both numbers arrive as one string joined by 、 and are kept that way in the model; they are
    // parted only when the sheet offers them.
    EXPECT_EQ(screen->interviewDetailsModel()->InterViewContactPhone, "075582345678、13912345678");
}

TEST_F(KQInterviewDetailsControllerTest, TheBlocksShowOnlyWhenAnInterviewHasAnAddress) {
    struct Case {
        const char* name;
        const char* positionId;
        bool refused;  // the details answer refused
        bool blocks;
    } cases[] = {
        {"address", kInvited, false, true},
        {"no address", kNoAddress, false, false},
        {"refused details", kInvited, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.refused)
            refuse("MemberContacts", kDetails, "没有找到该职位的申请");
        else
            answerAsDemo();
        // The status is 4 in each case, so the address in the answer is all that decides whether
        // the blocks appear.
        auto screen = open(c.positionId, "4");
        ASSERT_NE(screen, nullptr);
        auto container = screen->container();
        ASSERT_NE(container, nullptr);
        EXPECT_EQ(screen->interviewDetailsInfoView() != nullptr, c.blocks);
        EXPECT_EQ(screen->interviewDetailsEvaluationView() != nullptr, c.blocks);
        // A refusal of the details stays silent: the blocks are left out and the course is still
        // shown, without a message.
        EXPECT_FALSE(hudShows("没有找到该职位的申请"));
        auto course = screen->courseView();
        ASSERT_NE(course, nullptr);
        EXPECT_EQ(course->toUserId(), kSeekerId);
        EXPECT_EQ(course->positionId(), c.positionId);
        // The parts are stacked with gaps of 10: the first block at 10, the evaluation 10 below
        // it, the course 10 below that. Without the blocks the course moves up to 10.
        EXPECT_EQ(course->frame().y(),
                  c.blocks ? screen->interviewDetailsEvaluationView()->frame().maxY() + 10 : 10);
        // The container ends 200 below the course, and the scrolled content has the container's
        // height. A change to the height of any part has to be carried through both.
        EXPECT_EQ(container->frame().height(), course->frame().maxY() + 200);
        EXPECT_EQ(container->frame().width(), screen->scrollView()->bounds().width());
        EXPECT_EQ(screen->scrollView()->contentSize().height, container->frame().height());
        if (c.blocks) {
            auto info = screen->interviewDetailsInfoView();
            auto evaluation = screen->interviewDetailsEvaluationView();
            EXPECT_EQ(info->frame().y(), 10);
            EXPECT_EQ(evaluation->frame().y(), info->frame().maxY() + 10);
            // A block is as tall as the lower edge of its button row, so a longer address must
            // push the buttons down and the block with them.
            EXPECT_EQ(info->frame().height(), info->btnView()->frame().maxY());
            EXPECT_EQ(evaluation->frame().height(), evaluation->btnView()->frame().maxY());
            EXPECT_EQ(info->linkman()->text(), "王经理");
            EXPECT_EQ(info->telephone()->text(), "075582345678、13912345678");
            EXPECT_EQ(info->interviewAddress()->text(), "广东省深圳市罗湖区水贝珠宝产业园B座8楼");
        }
    }
}

TEST_F(KQInterviewDetailsControllerTest, TheOpenedCourseGrowsTheScrolledContent) {
    auto screen = open(kInvited, "4");
    ASSERT_NE(screen, nullptr);
    auto course = screen->courseView();
    ASSERT_NE(course, nullptr);
    // Taken before the tap, as the height with the course still closed is what the growth is
    // measured against.
    const double closed = screen->scrollView()->contentSize().height;
    ASSERT_TRUE(driver.tap(course->switchBtn()));
    // The course loads its entries only when it is opened, so the request is awaited after the
    // tap.
    ASSERT_TRUE(waitForRequest("GetResumeCourse"));
    allAnswersLanded();
    driver.settle();
    auto sent = last("GetResumeCourse");
    EXPECT_EQ(sent->valueOr("ToUserId"), kSeekerId);
    EXPECT_EQ(sent->valueOr("PositionId"), kInvited);
    ASSERT_TRUE(course->resumeCourseArr().has_value());
    EXPECT_GE(course->resumeCourseArr()->size(), 3u);
    EXPECT_GT(screen->scrollView()->contentSize().height, closed);
    // The margin of 200 below the course holds after it has grown, so the container was laid out
    // again and not just the scrolled height.
    EXPECT_EQ(screen->container()->frame().height(), course->frame().maxY() + 200);
}

TEST_F(KQInterviewDetailsControllerTest, AFailedLoadLeavesTheHeaderAlone) {
    failToAnswer("MemberContacts", kDetails);
    // Still returns a screen, because open() waits for the request to be sent and not for a good
    // answer.
    auto screen = open(kInvited, "4");
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(waitForHud(KQProgressHUD::kNotNetWorkText));
    // Unlike a refusal, a failure to answer builds no container at all; the header remains because
    // it comes from the row.
    EXPECT_EQ(screen->container(), nullptr);
    EXPECT_NE(find("postInfoView"), nullptr);
}

TEST_F(KQInterviewDetailsControllerTest, OnlyAnInvitationCanBeRefused) {
    // The same application is opened each time and only the row's Status differs, so the button
    // follows the row and not the details answer. An empty status counts as no invitation.
    for (const char* status : {"4", "3", "5", ""}) {
        SCOPED_TRACE(status);
        auto screen = open(kInvited, status);
        ASSERT_NE(screen, nullptr);
        auto info = screen->interviewDetailsInfoView();
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->rejectBtn()->isEnabled(), std::string(status) == "4");
        EXPECT_TRUE(info->contactBtn()->isEnabled());
        EXPECT_TRUE(screen->interviewDetailsEvaluationView()->submitBtn()->isEnabled());
    }
}

TEST_F(KQInterviewDetailsControllerTest, TheSheetOffersTheNumbersAndTheCallFollowsItsRecord) {
    auto screen = open(kInvited, "4");
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(driver.tap(screen->interviewDetailsInfoView()->contactBtn()));
    driver.settle();
    auto titles = driver.alertButtonTitles();
    // Sorted so that the check does not depend on the order of the buttons. Digits come before 取消
    // in byte order, which gives the expected list.
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, (std::vector<std::string>{"075582345678", "13912345678", "取消"}));
    ASSERT_TRUE(driver.pressAlertButton("取消"));
    driver.settle();
    // Cancelling sends no record, so the one found further down belongs to the call.
    EXPECT_EQ(requestCount("AddRingupRecord"), 0u);

    // The opened URLs are kept by the shared application object, so the checks count from here
    // instead of assuming an empty list.
    const size_t opened = ui::Application::shared().openedURLs().size();
    ASSERT_TRUE(call(screen, "13912345678"));
    auto record = last("AddRingupRecord");
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(headerNames(*record), (std::vector<std::string>{"userId", "userPwd", "PositionId", "Phone"}));
    EXPECT_EQ(record->valueOr("PositionId"), kInvited);
    EXPECT_EQ(record->valueOr("Phone"), "13912345678");
    ASSERT_EQ(ui::Application::shared().openedURLs().size(), opened + 1);
    EXPECT_EQ(ui::Application::shared().openedURLs().back(), "tel:13912345678");

    // A record the backend refuses places no call.
    refuse("MemberContacts", "AddRingupRecord", "拨打失败");
    ASSERT_TRUE(call(screen, "075582345678"));
    EXPECT_TRUE(waitForHud("拨打失败"));
    EXPECT_EQ(ui::Application::shared().openedURLs().size(), opened + 1);
}

TEST_F(KQInterviewDetailsControllerTest, ANumberFromTheBackendDialsOnlyItsDigitsPlusMinusAndBlanks) {
    // The phone text splits at 、 into two choices, 无 and +86 138-0000;tel:110. The address is
    // needed as well, since without one there is no block and no contact button.
    backend->handle("MemberContacts", kDetails, [](const sandbox::BackendRequest&) {
        return sandbox::envelope("1", "",
                                 nlohmann::json::array({{{"InterViewAddress", "水贝"},
                                                         {"InterViewContactPhone", "无、+86 138-0000;tel:110"}}}));
    });
    auto screen = open(kInvited, "4");
    ASSERT_NE(screen, nullptr);
    const size_t opened = ui::Application::shared().openedURLs().size();
    // Nothing in 无 can be dialled, so neither a record nor a call follows, although the sheet
    // offers it.
    ASSERT_TRUE(call(screen, "无"));
    EXPECT_EQ(requestCount("AddRingupRecord"), 0u);
    EXPECT_EQ(ui::Application::shared().openedURLs().size(), opened);

    ASSERT_TRUE(call(screen, "+86 138-0000;tel:110"));
    // The record keeps the number as it was offered; the filter applies only to the URL.
    EXPECT_EQ(last("AddRingupRecord")->valueOr("Phone"), "+86 138-0000;tel:110");
    ASSERT_EQ(ui::Application::shared().openedURLs().size(), opened + 1);
    // Of ;tel:110 only the digits pass the filter. They join the number before them, so the text
    // from the backend cannot add a second scheme or a separator to the URL.
    EXPECT_EQ(ui::Application::shared().openedURLs().back(), "tel:+86 138-0000110");
}

TEST_F(KQInterviewDetailsControllerTest, ARefusalAsksFirstThenGreysTheButton) {
    auto screen = open(kInvited, "4");
    ASSERT_NE(screen, nullptr);
    auto info = screen->interviewDetailsInfoView();
    ASSERT_TRUE(driver.tap(info->rejectBtn()));
    driver.settle();
    ASSERT_TRUE(waitForAlert(KQInterviewDetailsInfoView::kRefuseMessage));
    EXPECT_EQ(driver.alertButtonTitles(), (std::vector<std::string>{"取消", "确定"}));
    ASSERT_TRUE(driver.pressAlertButton("取消"));
    driver.settle();
    // Cancelling the question sends nothing and leaves the button as it was.
    EXPECT_EQ(requestCount("RefuseInterview"), 0u);
    EXPECT_TRUE(info->rejectBtn()->isEnabled());

    ASSERT_TRUE(driver.tap(info->rejectBtn()));
    driver.settle();
    ASSERT_TRUE(driver.pressAlertButton("确定"));
    driver.settle();
    ASSERT_TRUE(allAnswersLanded());
    auto sent = last("RefuseInterview");
    ASSERT_TRUE(sent.has_value());
    // The password goes under LoginPwd here, whereas the details request names it userPwd.
    EXPECT_EQ(headerNames(*sent), (std::vector<std::string>{"userId", "LoginPwd", "PositionId"}));
    EXPECT_EQ(sent->valueOr("PositionId"), kInvited);
    EXPECT_TRUE(waitForHud("已拒绝该面试"));
    EXPECT_FALSE(info->rejectBtn()->isEnabled());
    EXPECT_TRUE(info->contactBtn()->isEnabled());
    // The backend keeps it: a second refusal is refused.
    auto again = open(kInvited, "4");
    // The new row again says 4, so its button is enabled although the backend has already recorded
    // the refusal; the backend has the last word.
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(driver.tap(again->interviewDetailsInfoView()->rejectBtn()));
    driver.settle();
    ASSERT_TRUE(driver.pressAlertButton("确定"));
    driver.settle();
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_TRUE(waitForHud("该面试不能拒绝"));
    // Only an accepted refusal greys the button; after a rejected one it can be tapped again.
    EXPECT_TRUE(again->interviewDetailsInfoView()->rejectBtn()->isEnabled());
}

TEST_F(KQInterviewDetailsControllerTest, ASecondRefusalWhileTheFirstRunsSendsNothing) {
    auto screen = open(kInvited, "4");
    ASSERT_NE(screen, nullptr);
    auto info = screen->interviewDetailsInfoView();
    // Holding the answer keeps the first refusal running for as long as the test needs, instead of
    // racing against a quick reply.
    backend->holdAnswers([](const sandbox::BackendRequest& request) { return request.action == "RefuseInterview"; });
    ASSERT_TRUE(driver.tap(info->rejectBtn()));
    driver.settle();
    ASSERT_TRUE(driver.pressAlertButton("确定"));
    driver.settle();
    // The second tap must come after the first request has reached the backend, or the test would
    // not show an overlap.
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
    // The button is still there while the refusal runs: tapped and confirmed again, it sends nothing.
    ASSERT_TRUE(driver.tap(info->rejectBtn()));
    driver.settle();
    // The second tap may or may not bring up the question again. Both are accepted, because what
    // counts is that no second request is sent.
    if (driver.topmostAlertView()) ASSERT_TRUE(driver.pressAlertButton("确定"));
    driver.settle();
    EXPECT_EQ(requestCount("RefuseInterview"), 1u);
    backend->releaseHeld();
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_TRUE(waitForHud("已拒绝该面试"));
    EXPECT_FALSE(info->rejectBtn()->isEnabled());
    // Counted again after the release, which would reveal a second refusal that had only been
    // waiting for the first to finish.
    EXPECT_EQ(requestCount("RefuseInterview"), 1u);
}

TEST_F(KQInterviewDetailsControllerTest, TheScoreIsTwiceTheStars) {
    struct Case {
        // Half stars become whole scores: 3.5 gives 7 and 0.5 gives 1, written without a decimal
        // point.
        float rating;
        const char* score;
    } cases[] = {{3.5f, "7"}, {0, "0"}, {5, "10"}, {0.5f, "1"}};
    for (const auto& c : cases) EXPECT_EQ(KQInterviewDetailsEvaluationView::scoreText(c.rating), c.score);
    EXPECT_EQ(KQInterviewDetailsEvaluationView::ratingForScore("7"), 3.5f);
    // An empty score, as when nothing has been rated yet, reads as no stars.
    EXPECT_EQ(KQInterviewDetailsEvaluationView::ratingForScore(""), 0);
}

TEST_F(KQInterviewDetailsControllerTest, AnEvaluationNeedsATextIsSentOnceAndStaysReadOnly) {
    auto screen = open(kInvited, "4");
    ASSERT_NE(screen, nullptr);
    auto evaluation = screen->interviewDetailsEvaluationView();
    ASSERT_NE(evaluation, nullptr);
    EXPECT_EQ(evaluation->ratingBar()->rating(), 0);
    EXPECT_FALSE(evaluation->ratingBar()->isIndicator());
    // Submitted without a text, the evaluation is stopped on the screen with a hint and nothing
    // reaches the backend.
    ASSERT_TRUE(driver.tap(evaluation->submitBtn()));
    EXPECT_TRUE(waitForHud(KQInterviewDetailsEvaluationView::kEmptyText));
    EXPECT_EQ(requestCount("RecruitmentAppraiseMark"), 0u);

    // Sets 3.5 stars directly, which must arrive as a PersonalScore of 7.
    evaluation->ratingBar()->displayRating(3.5f);
    ASSERT_TRUE(driver.tap(evaluation->textView()));
    ASSERT_TRUE(driver.typeText("面试官很专业"));
    // The button has to be brought within reach before it can be tapped, as it may lie outside the
    // visible part of the scrolled content.
    ASSERT_TRUE(driver.scrollIntoReach(evaluation->submitBtn()));
    ASSERT_TRUE(driver.tap(evaluation->submitBtn()));
    driver.settle();
    ASSERT_TRUE(allAnswersLanded());
    auto sent = last("RecruitmentAppraiseMark");
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(headerNames(*sent),
              (std::vector<std::string>{"userId", "LoginPwd", "toEmployId", "PositionId", "PersonalScore",
                                        "PersonalEvaluation", "EnterpriseScore", "EnterprisesEvaluation"}));
    EXPECT_EQ(sent->valueOr("toEmployId"), kSeekerId);
    EXPECT_EQ(sent->valueOr("PositionId"), kInvited);
    EXPECT_EQ(sent->valueOr("PersonalScore"), "7");
    EXPECT_EQ(sent->valueOr("PersonalEvaluation"), "面试官很专业");
    // The fallback value tells a header sent empty from one not sent at all: the two enterprise
    // fields must be present but blank.
    EXPECT_EQ(sent->valueOr("EnterpriseScore", "(absent)"), "");
    EXPECT_EQ(sent->valueOr("EnterprisesEvaluation", "(absent)"), "");
    EXPECT_TRUE(waitForHud("评价成功"));
    // Once accepted, the stars, the text and the button are all locked, so the evaluation cannot
    // be changed or sent twice from this screen.
    EXPECT_TRUE(evaluation->ratingBar()->isIndicator());
    EXPECT_FALSE(evaluation->textView()->isEditable());
    EXPECT_FALSE(evaluation->submitBtn()->isEnabled());

    // The next visit finds it evaluated.
    auto again = open(kInvited, "4");
    ASSERT_NE(again, nullptr);
    auto kept = again->interviewDetailsEvaluationView();
    // These values come back from the backend with the new screen's details; the stored score 7 is
    // halved to 3.5 stars.
    EXPECT_EQ(kept->ratingBar()->rating(), 3.5f);
    EXPECT_EQ(kept->textView()->text(), "面试官很专业");
    EXPECT_FALSE(kept->submitBtn()->isEnabled());
}

TEST_F(KQInterviewDetailsControllerTest, ARefusedEvaluationStaysEditable) {
    // Refuses only the evaluation; the details are still answered, so the blocks are there to type
    // into.
    refuse("MemberContacts", "RecruitmentAppraiseMark", "评价失败");
    auto screen = open(kInvited, "4");
    ASSERT_NE(screen, nullptr);
    auto evaluation = screen->interviewDetailsEvaluationView();
    ASSERT_TRUE(driver.tap(evaluation->textView()));
    ASSERT_TRUE(driver.typeText("好"));
    ASSERT_TRUE(driver.scrollIntoReach(evaluation->submitBtn()));
    ASSERT_TRUE(driver.tap(evaluation->submitBtn()));
    driver.settle();
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_TRUE(waitForHud("评价失败"));
    // The lock is applied on success only, so after a refusal the seeker can correct the text and
    // submit again.
    EXPECT_TRUE(evaluation->submitBtn()->isEnabled());
    EXPECT_FALSE(evaluation->ratingBar()->isIndicator());
    // The stars were never touched: a text is required, but a rating of zero is sent as it stands.
    EXPECT_EQ(last("RecruitmentAppraiseMark")->valueOr("PersonalScore"), "0");
}

TEST_F(KQInterviewDetailsControllerTest, AnEarlierEvaluationShowsItsStarsReadOnly) {
    auto screen = open(kEvaluated, "6");
    ASSERT_NE(screen, nullptr);
    auto evaluation = screen->interviewDetailsEvaluationView();
    ASSERT_NE(evaluation, nullptr);
    EXPECT_EQ(evaluation->ratingBar()->rating(), 3.5f);
    EXPECT_EQ(evaluation->textView()->text(), "面试官很专业，流程清楚，环境也不错。");
    // Locked from the start, without a submission on this screen, because the details already
    // carry an evaluation.
    EXPECT_TRUE(evaluation->ratingBar()->isIndicator());
    EXPECT_FALSE(evaluation->textView()->isEditable());
    EXPECT_FALSE(evaluation->submitBtn()->isEnabled());
    // The row was opened with status 6, and only 4 allows a refusal.
    EXPECT_FALSE(screen->interviewDetailsInfoView()->rejectBtn()->isEnabled());
}

TEST_F(KQInterviewDetailsControllerTest, TheHeaderOpensThePositionPageAsAnApplicant) {
    auto screen = open(kInvited, "4");
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(tap("goPostDetailsBtn"));
    driver.settle();
    auto page = std::dynamic_pointer_cast<KQPositionAndCompanyDetailsController>(
        driver.navigationController()->topViewController());
    ASSERT_NE(page, nullptr);
    // IsAdd is set on the page before it loads and is then sent with its request, as the header
    // check below confirms.
    EXPECT_EQ(page->IsAdd(), "1");
    ASSERT_TRUE(waitForRequest("GetPositionDetails"));
    auto sent = last("GetPositionDetails");
    // The row's PositionId travels under the name PositionManagementId in this request.
    EXPECT_EQ(sent->valueOr("PositionManagementId"), kInvited);
    EXPECT_EQ(sent->valueOr("IsAdd"), "1");
    // Coming back loads nothing again.
    allAnswersLanded();
    // Counted while the position page is on top; a reload on returning would raise the number.
    const size_t asked = requestCount(kDetails);
    ASSERT_TRUE(driver.tapBack());
    driver.settle();
    // Gives a request started by the return time to be seen before the count is compared.
    allAnswersLanded();
    EXPECT_EQ(requestCount(kDetails), asked);
}

}  // namespace
