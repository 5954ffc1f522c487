/*
 * Drives the expandable course view inside a small host screen, with a sandbox backend answering
 * its requests. A tap on the switch opens the view, the first opening sends the request, and the
 * answer becomes rows that set the view's height. The tests script or hold the backend's answer
 * before tapping, then compare rows, height and the number of requests sent. Steps are kept per
 * view, so a test that needs an unloaded course shows a new host.
 */
#include "Classes/Resume/KQResumeCourseView.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Resume/KQResumeCourseCellView.h"
#include "platform/net/HttpEngine.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/StackConstraints.h"
#include "platform/ui/ViewController.h"
#include "sandbox/BackendServer.h"
#include "tests/support/AccountScreensFixture.h"

namespace {

constexpr const char* kCourseAction = "GetResumeCourse";

// A screen that stacks the course view below a block of 100 points, as the interview details do.
class CourseHost : public ui::ViewController {
  public:
    class Content : public ui::View {
      public:
        // The rules are resolved again on every layout pass, so a change in the course view's
        // height reaches the host's layout.
        void layoutSubviews() override { stack.layout(*this); }
        ui::StackConstraints stack;
    };
    void loadView() override { setView(std::make_shared<Content>()); }
    void viewDidLoad() override {
        // The cast relies on loadView having installed a Content as the root view.
        auto content = std::static_pointer_cast<Content>(view());
        auto above = std::make_shared<ui::View>(ui::Rect::make(0, 0, 10, 100));
        content->addSubview(above);
        course = KQResumeCourseView::loadFromNib();
        // Both ids are set before the view can be tapped, since the request of the first opening
        // carries them.
        course->setToUserId("238514");
        course->setPositionId("7001");
        content->addSubview(course);
        content->stack.pinTop(above, nullptr, 0);
        content->stack.pinSides(above, 0, 0);
        content->stack.fixedHeight(above, 100);
        // The course starts at 100 + 10 = 110. No height is fixed for it here, so the height the
        // tests measure is the one the view gives itself.
        content->stack.pinTop(course, above, 10);
        content->stack.pinSides(course, 0, 0);
    }
    std::shared_ptr<KQResumeCourseView> course;
};

class KQResumeCourseViewTest : public kqx::testing::AccountScreensTest {
  protected:
    void SetUp() override {
        AccountScreensTest::SetUp();
        signInAsSeeker();
        // The host is shown after sign-in because the course request is sent in the seeker's name.
        host = show(std::make_shared<CourseHost>());
    }
    void TearDown() override {
        // Transfers still running are drained before the base fixture is taken down, so a late
        // answer cannot land in the next test.
        ASSERT_TRUE(waitFor([] { return net::HttpEngine::shared().transfersUnderWay() == 0; }));
        AccountScreensTest::TearDown();
    }
    KQResumeCourseView& course() { return *host->course; }
    // Taps and then waits until the answer has landed and the layout has settled. Tests that need
    // the request still in flight tap the switch themselves.
    void toggle() {
        ASSERT_TRUE(driver.tap(course().switchBtn()));
        ASSERT_TRUE(allAnswersLanded());
        driver.settle();
    }
    std::vector<std::shared_ptr<KQResumeCourseCellView>> rows() {
        std::vector<std::shared_ptr<KQResumeCourseCellView>> found;
        // Rows are recognised by type among the direct subviews and returned in subview order,
        // which the position checks rely on.
        for (const auto& view : course().subviews())
            if (auto row = std::dynamic_pointer_cast<KQResumeCourseCellView>(view)) found.push_back(row);
        return found;
    }
    double height() { return course().frame().height(); }
    // Answers the course with the steps named.
    void answerSteps(const std::vector<std::string>& names) {
        // The names are captured by value because the handler runs after this function has
        // returned.
        backend->handle("MemberContacts", kCourseAction, [names](const sandbox::BackendRequest&) {
            nlohmann::json list = nlohmann::json::array();
            // The first name gets ID 10 and 2016-10-01, the second 11 and 2016-10-02. The day is a
            // fixed 0 plus one digit, so keep to nine names at most.
            for (size_t i = 0; i < names.size(); ++i)
                list.push_back({{"ID", 10 + i}, {"OperationName", names[i]}, {"OperationDate", "2016-10-0" + std::to_string(i + 1)}, {"ResumeId", "9"}});
            return sandbox::envelope("1", "", list);
        });
    }

    std::shared_ptr<CourseHost> host;
};

TEST_F(KQResumeCourseViewTest, FirstOpeningAsksOnceWithBothIdsLaterOpeningsReuseTheSteps) {
    EXPECT_DOUBLE_EQ(height(), KQResumeCourseView::kHeadHeight);
    EXPECT_EQ(course().frame().y(), 110);
    toggle();
    // Asserted rather than expected, because the next lines dereference the last request.
    ASSERT_EQ(requestCount(kCourseAction), 1u);
    const auto request = backend->lastRequest(kCourseAction);
    EXPECT_EQ(request->valueOr("ToUserId"), "238514");
    EXPECT_EQ(request->valueOr("PositionId"), "7001");
    EXPECT_EQ(request->userId, kSeekerId);
    EXPECT_TRUE(request->has("userPwd"));
    // The demo course has three to five steps, the latest first.
    const auto shown = rows();
    ASSERT_GE(shown.size(), 3u);
    ASSERT_LE(shown.size(), 5u);
    EXPECT_EQ(shown.front()->textLabel()->text(), shown.front()->model()->OperationName.value_or("?"));
    EXPECT_FALSE(shown.front()->timeLabel()->text().empty());
    // Rows stack below the header and give the view its height: 8 above the name, 8 below the date.
    double bottom = KQResumeCourseView::kHeadHeight;
    // Each row must begin exactly where the previous one ended. After the loop, bottom is the
    // height of the whole open view.
    for (const auto& row : shown) {
        EXPECT_DOUBLE_EQ(row->frame().y(), bottom);
        EXPECT_DOUBLE_EQ(row->frame().height(), row->timeLabel()->frame().maxY() + 8);
        bottom = row->frame().maxY();
    }
    EXPECT_DOUBLE_EQ(height(), bottom);

    toggle();  // closed: the header only, the rows kept but clipped
    EXPECT_DOUBLE_EQ(height(), KQResumeCourseView::kHeadHeight);
    EXPECT_TRUE(course().clipsToBounds());
    EXPECT_EQ(rows().size(), shown.size());
    toggle();  // open again: no new request
    // Reopening restores the very height measured at the first opening.
    EXPECT_DOUBLE_EQ(height(), bottom);
    EXPECT_EQ(requestCount(kCourseAction), 1u);
    EXPECT_EQ(rows().size(), shown.size());
}

TEST_F(KQResumeCourseViewTest, OnlyTheFirstMarkerIsHighlighted) {
    for (const std::vector<std::string>& names :
         {std::vector<std::string>{"面试", "邀请面试", "投递简历"}, std::vector<std::string>{"投递简历"}}) {
        SCOPED_TRACE(names.size());
        // A course that has loaded does not ask again, so the second list needs a new view.
        host = show(std::make_shared<CourseHost>());
        answerSteps(names);
        toggle();
        const auto shown = rows();
        ASSERT_EQ(shown.size(), names.size());
        for (size_t i = 0; i < shown.size(); ++i) {
            // With three steps just index 0 is highlighted; with a single step that one is.
            EXPECT_EQ(shown[i]->roundImageView()->isHighlighted(), i == 0);
            EXPECT_EQ(shown[i]->textLabel()->text(), names[i]);
        }
    }
}

TEST_F(KQResumeCourseViewTest, AnEmptyCourseIsKeptAndNeverAskedAgain) {
    answerSteps({});
    toggle();
    // An optional holding an empty list means "loaded, no steps". That differs from the nullopt a
    // failed load leaves, and it is what stops another request.
    ASSERT_TRUE(course().resumeCourseArr().has_value());
    EXPECT_TRUE(course().resumeCourseArr()->empty());
    EXPECT_TRUE(rows().empty());
    EXPECT_DOUBLE_EQ(height(), KQResumeCourseView::kHeadHeight);
    // The first of these taps closes the view and the second opens it again, still without a
    // request.
    toggle();
    toggle();
    EXPECT_EQ(requestCount(kCourseAction), 1u);
}

TEST_F(KQResumeCourseViewTest, AFailedLoadStoresNothingAndTheNextOpeningAsksAgain) {
    struct Case {
        const char* what;
        std::function<void()> script;
        const char* hud;
    };
    const std::vector<Case> cases = {
        {"refused", [&] { refuse("MemberContacts", kCourseAction, "没有进度"); }, "没有进度"},
        {"unreachable", [&] { failToAnswer("MemberContacts", kCourseAction); },
         KQProgressHUD::kNotNetWorkText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host = show(std::make_shared<CourseHost>());
        // Requests are counted per case, so those of the previous case are dropped first.
        backend->clearRequests();
        c.script();
        toggle();
        EXPECT_TRUE(hudShows(c.hud));
        EXPECT_FALSE(course().resumeCourseArr().has_value());
        // The view stays open after a failure, with just its header. The next tap therefore closes
        // it, and the one after that opens it and asks again.
        EXPECT_TRUE(course().switchBtn()->isSelected());
        EXPECT_DOUBLE_EQ(height(), KQResumeCourseView::kHeadHeight);
        answerAsDemo();
        toggle();
        toggle();
        // One failed request plus one from the reopening makes two; the closing tap sends none.
        EXPECT_EQ(requestCount(kCourseAction), 2u);
        EXPECT_FALSE(rows().empty());
    }
}

TEST_F(KQResumeCourseViewTest, ClosingDuringTheLoadAddsTheRowsHidden) {
    backend->holdAnswers(
        [](const sandbox::BackendRequest& request) { return request.action == kCourseAction; });
    // Tapped directly, since toggle() would wait for an answer that is being held.
    ASSERT_TRUE(driver.tap(course().switchBtn()));
    // One held answer proves that the request reached the server before the view is closed again.
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
    ASSERT_TRUE(driver.tap(course().switchBtn()));
    backend->releaseHeld();
    ASSERT_TRUE(allAnswersLanded());
    driver.settle();
    // The rows are added although the view was closed in the meantime, while the height stays at
    // the header. The next opening shows them without another request.
    EXPECT_FALSE(rows().empty());
    EXPECT_DOUBLE_EQ(height(), KQResumeCourseView::kHeadHeight);
    toggle();
    EXPECT_GT(height(), KQResumeCourseView::kHeadHeight);
    EXPECT_EQ(requestCount(kCourseAction), 1u);
}

TEST_F(KQResumeCourseViewTest, ReopeningWhileTheLoadRunsAsksNoSecondTimeAndAddsTheRowsOnce) {
    answerSteps({"面试", "投递简历"});
    backend->holdAnswers(
        [](const sandbox::BackendRequest& request) { return request.action == kCourseAction; });
    ASSERT_TRUE(driver.tap(course().switchBtn()));
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
    ASSERT_TRUE(driver.tap(course().switchBtn()));
    // The third tap reopens the view while the first answer is still held. The view must recognise
    // the running load, or there would be two requests and four rows instead of two.
    ASSERT_TRUE(driver.tap(course().switchBtn()));
    backend->releaseHeld();
    ASSERT_TRUE(allAnswersLanded());
    driver.settle();
    EXPECT_EQ(requestCount(kCourseAction), 1u);
    EXPECT_EQ(rows().size(), 2u);
    EXPECT_GT(height(), KQResumeCourseView::kHeadHeight);
}

TEST_F(KQResumeCourseViewTest, TheViewMayGoWhileItsRequestRuns) {
    backend->holdAnswers(
        [](const sandbox::BackendRequest& request) { return request.action == kCourseAction; });
    ASSERT_TRUE(driver.tap(course().switchBtn()));
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
    // Drops the host's own pointer to the view; the next line replaces the host, whose content
    // view has the course as a subview. The answer is released only after that.
    host->course.reset();
    host = show(std::make_shared<CourseHost>());
    backend->releaseHeld();
    ASSERT_TRUE(allAnswersLanded());
    // The new host's course is never opened, so the single request is the one the old view sent.
    EXPECT_EQ(requestCount(kCourseAction), 1u);
}

}  // namespace
