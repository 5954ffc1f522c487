// The interview blocks of the company's resume page and the evaluation overlay, the latter
// against the demo backend on loopback as the demo company.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "Classes/Kit/forms/PlaceholderTextView.h"
#include "Classes/Kit/widgets/RatingBar.h"
#include "Classes/Talent/KQEditInterviewEvaluationView.h"
#include "Classes/Talent/KQInterviewEvaluation.h"
#include "Classes/Talent/KQInterviewInfoView.h"
#include "Classes/Talent/KQOutstandingResumeView.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/StackConstraints.h"
#include "platform/ui/Window.h"
#include "sandbox/BackendServer.h"
#include "tests/support/AccountScreensFixture.h"

namespace {

// The demo seeker's interviews with the demo company (sandbox/data/applications.json): one past,
// one today; neither evaluated by the company yet.
constexpr const char* kPastInterview = "810025";
constexpr const char* kTodaysInterview = "810002";
constexpr const char* kAppraise = "RecruitmentAppraiseMark";

TEST(KQInterviewRecordViewsTest, TheInterviewShowsItsFourTextsAndEndsBelowItsMainView) {
    auto record = std::make_shared<KQInterviewInfoModel>();
    record->InterViewContact = "王经理";
    record->InterViewTime = "2026-12-20 10:30";
    record->InterViewContactPhone = "0755-82345678";
    record->InterViewAddress = "";
    auto view = KQInterviewInfoView::loadFromNib();
    view->setModel(record);
    EXPECT_EQ(view->linkman()->text(), "王经理");
    EXPECT_EQ(view->interviewTime()->text(), "2026-12-20 10:30");
    EXPECT_EQ(view->telephone()->text(), "0755-82345678");
    EXPECT_EQ(view->interviewAddress()->text(), "");
    // The height with an empty address is the baseline for the long one below.
    const double short_ = ui::layOutAtFittingHeight(*view);
    // The view has no fixed height: it ends a set gap below its main view, wherever the texts push
    // that.
    EXPECT_DOUBLE_EQ(short_, view->mainView()->frame().maxY() + KQInterviewInfoView::kBottomGap);
    std::string address;
    // Six repeats are long enough to wrap over several lines, so the fitting height must grow by
    // more than 30.
    for (int i = 0; i < 6; ++i) address += "广东省深圳市罗湖区水贝珠宝产业园B座8楼";
    record->InterViewAddress = address;
    // The model is set again because the view took its texts from the record when it was first
    // set.
    view->setModel(record);
    EXPECT_GT(ui::layOutAtFittingHeight(*view), short_ + 30);
}

TEST(KQInterviewRecordViewsTest, TheScoreShowsAsHalfAsManyStarsReadOnly) {
    struct Case {
        const char* score;
        float stars;
    };
    // Stars are half the score: "7" gives 3.5 and "1" gives half a star. An empty score and one
    // that is no number both give none.
    for (const Case& c : {Case{"10", 5}, Case{"1", 0.5f}, Case{"", 0}, Case{"7", 3.5f}, Case{"abc", 0}}) {
        SCOPED_TRACE(c.score);
        auto record = std::make_shared<KQInterviewInfoModel>();
        record->EnterpriseScore = c.score;
        record->EnterprisesEvaluation = "动手能力强";
        auto view = KQInterviewEvaluation::loadFromNib();
        view->setModel(record);
        EXPECT_EQ(view->ratingBar()->rating(), c.stars);
        EXPECT_TRUE(view->ratingBar()->isIndicator());
        EXPECT_EQ(view->textLabel()->text(), "动手能力强");
        EXPECT_DOUBLE_EQ(ui::layOutAtFittingHeight(*view),
                         view->textLabel()->frame().maxY() + KQInterviewEvaluation::kBottomGap);
    }
}

TEST(KQInterviewRecordViewsTest, TheCardShowsNameKindPositionAndYears) {
    auto record = std::make_shared<KQReceiveResumeModel>();
    record->RealName = "林晓雨";
    record->JobType = "全职";
    record->PostName = "珠宝设计师";
    record->WorkYears = "8-9年";
    auto card = KQOutstandingResumeView::loadFromNib();
    card->setModel(record);
    // The kind of job is joined to the name in plain brackets, within one label.
    EXPECT_EQ(card->name()->text(), "林晓雨(全职)");
    EXPECT_EQ(card->position()->text(), "珠宝设计师");
    EXPECT_EQ(card->workYears()->text(), "8-9年");
    EXPECT_DOUBLE_EQ(card->icon()->layer().cornerRadius, 8);
}

// Signs in as the demo company and shows the evaluation overlay on a host page; `host` and
// `okCalls` carry what the overlay does to its surroundings.
class KQEditInterviewEvaluationViewTest : public kqx::testing::AccountScreensTest {
  protected:
    void SetUp() override {
        AccountScreensTest::SetUp();
        signIn(kCompanyId, "1");
    }

    // The overlay over a pushed host, for the demo seeker's application to the position.
    std::shared_ptr<KQEditInterviewEvaluationView> open(const std::string& positionId) {
        show(std::make_shared<ui::ViewController>());
        // Pushed on top of a root page, so there is a page to swipe back to and the gesture's
        // state means something.
        host = push(std::make_shared<ui::ViewController>());
        auto record = std::make_shared<KQReceiveResumeModel>();
        record->UserId = kSeekerId;
        record->PositionId = positionId;
        auto overlay = KQEditInterviewEvaluationView::loadFromNib();
        overlay->setModel(record);
        // A stored evaluation adds 1 and any other call 100, so a total of 1 proves one single
        // call with success; 2 would be a double call and 100 a failure.
        overlay->setOkBlock([this](bool stored) { okCalls += stored ? 1 : 100; });
        overlay->setFrame(host->view()->bounds());
        host->view()->addSubview(overlay);
        return overlay;
    }

    // Types the evaluation; the keyboard stays, and the panel has risen so that both buttons
    // (and the panel's top) are in sight above it.
    bool write(const std::shared_ptr<KQEditInterviewEvaluationView>& overlay, const std::string& text) {
        if (!driver.tap(overlay->textView()) || !driver.typeText(text)) return false;
        driver.settle();
        // An overlay that is not in a window has no keyboard to measure against, so this counts as
        // a failed write.
        auto* window = overlay->window();
        if (!window || !window->isKeyboardVisible()) return false;
        const double keyboardTop = window->keyboardFrame().y();
        // A negative vertical shift means that the panel has moved up.
        EXPECT_LT(overlay->panel()->transform().ty, 0);
        // Converting to a null view gives window coordinates, the space of the keyboard frame, so
        // the two edges can be compared.
        for (const auto& button : {overlay->okButton(), overlay->backButton()})
            EXPECT_LE(button->convertRectToView(button->bounds(), nullptr).maxY(), keyboardTop);
        EXPECT_GE(overlay->panel()->convertRectToView(overlay->panel()->bounds(), nullptr).y(),
                  overlay->convertRectToView(overlay->bounds(), nullptr).y());
        return true;
    }

    bool swipeBackOn() {
        return host->navigationController()->interactivePopGestureRecognizer()->isEnabled();
    }

    // Each match replaces the one before, so this gives the latest evaluation; with two cases in
    // one test, the second reads its own request.
    std::optional<sandbox::BackendRequest> sent() {
        std::optional<sandbox::BackendRequest> found;
        for (auto& request : backend->requests())
            if (request.action == kAppraise) found = std::move(request);
        return found;
    }

    std::shared_ptr<ui::ViewController> host;
    int okCalls = 0;
};

TEST_F(KQEditInterviewEvaluationViewTest, TheStarsAsTheyStandAreSentTwiceOver) {
    struct Case {
        const char* positionId;
        std::optional<float> stars;  // none: untouched
        const char* score;
    };
    // The score is twice the stars. Untouched stars send "5", so they start at 2.5, and 3.5 stars
    // send "7".
    for (const Case& c : {Case{kPastInterview, std::nullopt, "5"}, Case{kTodaysInterview, 3.5f, "7"}}) {
        SCOPED_TRACE(c.score);
        // Both cases share the fixture, so the counter restarts for the second one.
        okCalls = 0;
        auto overlay = open(c.positionId);
        EXPECT_EQ(overlay->ratingBar()->rating(), KQEditInterviewEvaluationView::kStartingStars);
        EXPECT_FALSE(overlay->ratingBar()->isIndicator());
        EXPECT_TRUE(swipeBackOn());
        if (c.stars) {
            overlay->ratingBar()->displayRating(*c.stars);
            // Once the stars were changed there is input to lose, so the swipe back is switched
            // off until the overlay closes.
            EXPECT_FALSE(swipeBackOn());
        }
        ASSERT_TRUE(write(overlay, "动手能力强"));
        ASSERT_TRUE(driver.tap(overlay->okButton()));
        EXPECT_TRUE(waitForHud("评价成功"));
        // The checks below read what the answer brought about: the callback, the overlay's removal
        // and the swipe.
        ASSERT_TRUE(allAnswersLanded());
        const auto request = sent();
        ASSERT_TRUE(request.has_value());
        EXPECT_EQ(request->valueOr("EnterpriseScore"), c.score);
        EXPECT_EQ(request->valueOr("EnterprisesEvaluation"), "动手能力强");
        EXPECT_EQ(request->valueOr("toEmployId"), kSeekerId);
        EXPECT_EQ(request->valueOr("PositionId"), c.positionId);
        // The field must be sent though it is empty; the fallback would show if it were missing.
        EXPECT_EQ(request->valueOr("PersonalScore", "absent"), "");
        EXPECT_TRUE(request->has("LoginPwd"));
        EXPECT_EQ(okCalls, 1);
        EXPECT_EQ(overlay->superview(), nullptr);
        EXPECT_TRUE(swipeBackOn());
    }
}

TEST_F(KQEditInterviewEvaluationViewTest, AnEmptyTextOrARefusalKeepsTheOverlayAndItsInput) {
    auto overlay = open(kPastInterview);
    // Compared after the tap, to show that an empty text is stopped before any request is made.
    const size_t before = requestCount(kAppraise);
    ASSERT_TRUE(driver.tap(overlay->okButton()));
    EXPECT_TRUE(waitForHud(KQEditInterviewEvaluationView::kEmptyText));
    EXPECT_EQ(requestCount(kAppraise), before);

    // Set before the second attempt, which has a text and so does reach the backend.
    refuse("MemberContacts", kAppraise, "您已评价过该面试");
    overlay->ratingBar()->displayRating(4);
    ASSERT_TRUE(write(overlay, "沟通顺畅"));
    ASSERT_TRUE(driver.tap(overlay->okButton()));
    EXPECT_TRUE(waitForHud("您已评价过该面试"));
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_NE(overlay->superview(), nullptr);
    // Sending ended the editing: the keyboard went and the panel is back at its place.
    driver.settle();
    EXPECT_FALSE(overlay->window()->isKeyboardVisible());
    EXPECT_TRUE(overlay->panel()->transform().isIdentity());
    // Stars and text survive the refusal, so the user can send again without typing anew.
    EXPECT_EQ(overlay->ratingBar()->rating(), 4);
    EXPECT_EQ(overlay->textView()->text(), "沟通顺畅");
    EXPECT_EQ(okCalls, 0);
    // The overlay still holds input after the refusal, so the swipe stays off.
    EXPECT_FALSE(swipeBackOn());

    // Closing gives the swipe back and sends nothing.
    ASSERT_TRUE(driver.tap(overlay->backButton()));
    EXPECT_EQ(overlay->superview(), nullptr);
    EXPECT_TRUE(swipeBackOn());
    // Still 0: neither the refusal nor the closing may report to the host.
    EXPECT_EQ(okCalls, 0);
}

}  // namespace
