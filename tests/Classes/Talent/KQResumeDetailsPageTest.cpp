// The company's resume page and its action bar against the demo backend on loopback: how each
// opener loads it, the sections it stacks, the bar by state and what each action does.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/forms/PlaceholderTextView.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Resume/KQResumeCourseView.h"
#include "Classes/Resume/KQResumeHeadView.h"
#include "Classes/Talent/KQEditInterviewEvaluationView.h"
#include "Classes/Talent/KQInterviewEvaluation.h"
#include "Classes/Talent/KQInterviewInfoView.h"
#include "Classes/Talent/KQInviteView.h"
#include "Classes/Talent/KQResumeDetailsBottomView.h"
#include "Classes/Talent/KQResumeDetailsController.h"
#include "im/kit/conversation/VXConversationViewController.h"
#include "platform/device/MessageComposeViewController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "sandbox/BackendServer.h"
#include "tests/Classes/Talent/TalentInviteTesting.h"
#include "tests/support/AccountScreensFixture.h"
#include "tests/support/SettingsOverride.h"

namespace {

constexpr const char* kDetailsAction = "GetCompanyResumeDetails";
// Pool seekers of the demo data: without work, without a self-introduction, hiding the phone.
constexpr const char* kWithoutWork = "238603";
constexpr const char* kWithoutIntroduction = "238606";
constexpr const char* kHidesPhone = "238605";
// The demo seeker's applications to the demo company: invited (no evaluation yet), viewed.
constexpr const char* kInvitedPosition = "810002";
constexpr const char* kViewedPosition = "810034";
// A pool application the company evaluated (hired, 238605 to 810026).
constexpr const char* kEvaluatedPosition = "810026";
// An open position of the demo company.
constexpr const char* kOpenPosition = "810001";

// Opens the company's resume page as one of its openers would, then works the action bar and reads
// what the backend was asked. The account is a company unless a test signs in as someone else.
class KQResumeDetailsPageTest : public kqx::testing::AccountScreensTest {
  protected:
    void SetUp() override {
        AccountScreensTest::SetUp();
        signIn(kCompanyId, "1");
    }
    // A test that stops between holdAnswers and releaseHeld leaves requests waiting, and a popup
    // menu is reached through static calls, so it could outlive the page. Both are cleared before
    // the base class takes the rest down.
    void TearDown() override {
        backend->releaseHeld();
        ui::PopupMenu::dismiss();
        AccountScreensTest::TearDown();
    }

    // Openers name the seeker either by id or by a record that carries it. An empty toUserId or a
    // null model means that open() does not call that setter.
    struct Opening {
        std::string toUserId;
        std::shared_ptr<KQReceiveResumeModel> model;
        std::string positionId;
        bool showInterview = false;
    };

    static std::shared_ptr<KQReceiveResumeModel> record(const std::string& userId) {
        auto model = std::make_shared<KQReceiveResumeModel>();
        model->UserId = userId;
        return model;
    }

    // Pushes the page as its opener would and waits for its first load to land.
    std::shared_ptr<KQResumeDetailsController> open(const Opening& opening) {
        auto page = std::make_shared<KQResumeDetailsController>();
        if (!opening.toUserId.empty()) page->setToUserId(opening.toUserId);
        if (opening.model) page->setModel(opening.model);
        page->setPositionId(opening.positionId);
        page->setIsShowInterviewInfo(opening.showInterview);
        page->setNeedsRefreshData([this] { ++openerRefreshes; });
        show(std::make_shared<ui::ViewController>());
        // Counted before the push, since a test may open several pages and the earlier loads stay
        // in the log.
        const size_t asked = requestCount(kDetailsAction);
        push(page);
        if (!waitForRequest(kDetailsAction, asked + 1) || !allAnswersLanded()) return nullptr;
        driver.settle();
        return page;
    }

    // The section headers in the order stacked, with their tops.
    static std::vector<std::pair<std::string, double>> headers(const KQResumeDetailsController& page) {
        // A section is known by the accessibility label of its header. One that the page did not
        // build is simply missing from the result, so an index into it counts built sections.
        std::vector<std::pair<std::string, double>> found;
        for (const auto& view : page.contentView()->subviews())
            for (const char* title : {"求职意向", "工作经验", "教育经历", "自我介绍", "面试信息", "面试评价"})
                if (view->accessibilityLabel() == title) found.emplace_back(title, view->frame().y());
        return found;
    }
    static bool hasHeader(const KQResumeDetailsController& page, const std::string& title) {
        for (const auto& [name, top] : headers(page))
            if (name == title) return true;
        return false;
    }
    template <class Block>
    static std::shared_ptr<Block> blockOf(const KQResumeDetailsController& page) {
        // Gives the first block of that type in the content view; nullptr tells the test that the
        // section was not built.
        for (const auto& view : page.contentView()->subviews())
            if (auto block = std::dynamic_pointer_cast<Block>(view)) return block;
        return nullptr;
    }

    // An empty list can mean that the button could not be tapped or that no menu came up, which is
    // what the states without an action expect. The menu is dismissed before returning, so the
    // next call reads its own.
    std::vector<std::string> menuTitles(const std::shared_ptr<KQResumeDetailsBottomView>& bar) {
        std::vector<std::string> titles;
        if (!driver.tap(bar->othersButton())) return titles;
        driver.settle();
        if (auto menu = ui::PopupMenu::shownMenu())
            for (const auto& item : menu->items()) titles.push_back(item.title);
        ui::PopupMenu::dismiss();
        return titles;
    }

    // Settles first, as a push may still be running. Without a navigation controller or a top one
    // the name is empty, which matches no expected class.
    std::string topClassName() {
        driver.settle();
        auto navigation = driver.navigationController();
        return navigation && navigation->topViewController() ? navigation->topViewController()->className()
                                                             : "";
    }

    // The bar's invitation form open on the page, filled for the open position.
    std::shared_ptr<KQInviteView> filledInvitation(KQResumeDetailsController& page) {
        // Opens the form through the bar and waits for the answers under way before filling it in.
        // postID is set along with the field's text; after sending, the invited record carries
        // that id as its PositionId.
        page.bottomView()->invite();
        driver.settle();
        auto form = page.bottomView()->inviteView();
        if (!form || !allAnswersLanded()) return nullptr;
        form->postID = kOpenPosition;
        form->invitePost()->setText("微镶工");
        form->contactPerson()->setText("王经理");
        form->inviteTime()->setText(wallDayAt(4, "15:00"));
        form->contactTel()->setText("075582345678");
        form->inviteAddress()->setText("水贝");
        return form;
    }

    // GoogleTest builds a new fixture for each test, so the count starts at zero there. Inside a
    // test it adds up over the pages opened.
    int openerRefreshes = 0;
};

TEST_F(KQResumeDetailsPageTest, EachOpenerAsksForItsResumeAndGetsItsTitleAndBar) {
    // Holds the title, bar height and request fields expected for one opener. A bar of 0 stands
    // for a page without one.
    struct Case {
        const char* name;
        bool seeker;
        Opening opening;
        const char* title;
        double bar;
        const char* toUserId;
        const char* positionId;
        const char* isShow;
    };
    const Case cases[] = {
        {"the seeker's own preview",
         true,
         {kSeekerId, nullptr, "", false},
         "简历预览",
         0,
         kSeekerId,
         "0",
         "0"},
        {"a popular talent", false, {"", record("238601"), "", false}, "简历详情", 72, "238601", "0", "0"},
        {"a row of the pending list",
         false,
         {kSeekerId, nullptr, kInvitedPosition, true},
         "简历详情",
         72,
         kSeekerId,
         kInvitedPosition,
         "1"},
        {"a resume received for a position",
         false,
         {"", record(kSeekerId), kViewedPosition, true},
         "简历详情",
         72,
         kSeekerId,
         kViewedPosition,
         "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The title depends on who is signed in: the same kSeekerId gives 简历预览 to the seeker and
        // 简历详情 to the company, so the account is set before the page is made.
        if (c.seeker)
            signInAsSeeker();
        else
            signIn(kCompanyId, "1");
        auto page = open(c.opening);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->title(), c.title);
        const auto sent = backend->lastRequest(kDetailsAction);
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->valueOr("ToUserId"), c.toUserId);
        // An empty position goes out as "0" and the interview flag as "1" or "0", so the fields
        // are present in the request either way.
        EXPECT_EQ(sent->valueOr("PositionId"), c.positionId);
        EXPECT_EQ(sent->valueOr("IsShow"), c.isShow);
        EXPECT_EQ(sent->valueOr("IsAdd"), "1");
        EXPECT_EQ(page->footerViewHeight(), c.bar);
        ASSERT_NE(page->scrollView(), nullptr);
        // The scroll view stops where the bar starts: with a bar of 72 it ends 72 above the bottom
        // of the view, with no bar it reaches the bottom.
        EXPECT_DOUBLE_EQ(page->scrollView()->frame().maxY(), page->view()->bounds().height() - c.bar);
        EXPECT_EQ(page->bottomView() != nullptr, c.bar > 0);
        if (auto bar = page->bottomView()) {
            EXPECT_DOUBLE_EQ(bar->frame().height(), c.bar);
            EXPECT_DOUBLE_EQ(bar->frame().maxY(), page->view()->bounds().height());
        }
        // The course asks for the id the page asked for, in the page's position.
        auto course = blockOf<KQResumeCourseView>(*page);
        // The course block goes with IsShow: the two openers that ask for interview information
        // get it, the other two do not.
        EXPECT_EQ(course != nullptr, std::string(c.isShow) == "1");
        if (course) {
            EXPECT_EQ(course->toUserId(), c.toUserId);
            EXPECT_EQ(course->positionId(), c.positionId);
        }
    }
}

TEST_F(KQResumeDetailsPageTest, SectionsFollowWhatTheResumeHolds) {
    auto noWork = open({kWithoutWork, nullptr, "", false});
    ASSERT_NE(noWork, nullptr);
    const auto stacked = headers(*noWork);
    // Stops the test before stacked[1] and stacked[2] are read from a vector that is too short.
    ASSERT_GE(stacked.size(), 3u);
    EXPECT_EQ(stacked[1].first, "工作经验");
    EXPECT_EQ(stacked[2].first, "教育经历");
    // With no work entries the next header follows right below: the height of the work header plus
    // a gap of 10, and no rows between.
    EXPECT_DOUBLE_EQ(stacked[2].second, stacked[1].second + KQResumeDetailsController::kTitleHeight + 10);
    EXPECT_TRUE(hasHeader(*noWork, "自我介绍"));

    auto noIntroduction = open({kWithoutIntroduction, nullptr, "", false});
    ASSERT_NE(noIntroduction, nullptr);
    EXPECT_FALSE(hasHeader(*noIntroduction, "自我介绍"));
    EXPECT_FALSE(hasHeader(*noIntroduction, "面试信息"));

    // An interview not yet evaluated: its block, no evaluation.
    auto invited = open({kSeekerId, nullptr, kInvitedPosition, true});
    ASSERT_NE(invited, nullptr);
    EXPECT_TRUE(hasHeader(*invited, "面试信息"));
    EXPECT_FALSE(hasHeader(*invited, "面试评价"));
    auto info = blockOf<KQInterviewInfoView>(*invited);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->linkman()->text(), "王经理");
    EXPECT_EQ(info->telephone()->text(), "075582345678、13912345678");

    // Asked for the interview where there is none: only the course.
    auto viewed = open({kSeekerId, nullptr, kViewedPosition, true});
    ASSERT_NE(viewed, nullptr);
    EXPECT_FALSE(hasHeader(*viewed, "面试信息"));
    EXPECT_NE(blockOf<KQResumeCourseView>(*viewed), nullptr);

    auto evaluated = open({kHidesPhone, nullptr, kEvaluatedPosition, true});
    ASSERT_NE(evaluated, nullptr);
    EXPECT_TRUE(hasHeader(*evaluated, "面试评价"));
    auto evaluation = blockOf<KQInterviewEvaluation>(*evaluated);
    ASSERT_NE(evaluation, nullptr);
    EXPECT_GT(evaluation->ratingBar()->rating(), 0);
}

TEST_F(KQResumeDetailsPageTest, AHiddenNumberShowsToNoCompanyOrVisitorButToItsOwner) {
    for (bool visitor : {false, true}) {
        SCOPED_TRACE(visitor ? "visitor" : "company");
        if (visitor) signInAsVisitor();
        auto page = open({kHidesPhone, nullptr, "", false});
        ASSERT_NE(page, nullptr);
        auto head = blockOf<KQResumeHeadView>(*page);
        ASSERT_NE(head, nullptr);
        EXPECT_FALSE(head->name()->text().empty());
        EXPECT_EQ(head->phone()->text(), "");
        EXPECT_TRUE(page->model()->IsSecrecy);
    }
    // Even a record that carries the number shows none on a page others read.
    auto model = std::make_shared<KQReceiveResumeModel>();
    model->Phone = "13800000000";
    model->IsSecrecy = true;
    auto head = KQResumeHeadView::loadFromNib();
    // The flag decides what the head shows of a record that has both a number and IsSecrecy: set,
    // the phone label stays empty; cleared, the number shows. The record is set again after the
    // change so that the labels are filled anew.
    head->setHidesSecretPhone(true);
    head->setModel(model);
    EXPECT_EQ(head->phone()->text(), "");
    head->setHidesSecretPhone(false);
    head->setModel(model);
    EXPECT_EQ(head->phone()->text(), "13800000000");
}

// A talent met on the home has no application; inviting it from the page makes one, and the page
// the lists push for it then shows that application's course, invitation first.
TEST_F(KQResumeDetailsPageTest, ATalentInvitedFromThePageShowsItsCourseOnceOpened) {
    auto home = open({"", record("238602"), "", false});
    ASSERT_NE(home, nullptr);
    auto form = filledInvitation(*home);
    ASSERT_NE(form, nullptr);
    form->send();
    // Waits for the reload the invitation sets off. Status "4" and the PositionId of the form
    // arrive with it; the record the page was opened with had neither.
    ASSERT_TRUE(waitFor([&] { return home->model() && home->model()->Status.value_or("") == "4"; }));
    ASSERT_TRUE(allAnswersLanded());
    ASSERT_EQ(home->model()->PositionId.value_or(""), kOpenPosition);

    // A copy of the record, so the second page does not share an object with the first, which is
    // still alive in `home`.
    auto listed = open({"", std::make_shared<KQReceiveResumeModel>(*home->model()), kOpenPosition, true});
    ASSERT_NE(listed, nullptr);
    auto course = blockOf<KQResumeCourseView>(*listed);
    ASSERT_NE(course, nullptr);
    // Closed at first: its heading alone, nothing asked.
    EXPECT_FALSE(course->resumeCourseArr().has_value());
    EXPECT_EQ(requestCount("GetResumeCourse"), 0u);
    driver.scroll(listed->scrollView(), 2000);
    driver.settle();
    ASSERT_TRUE(driver.tap(course->switchBtn()));
    // The optional has no value until the steps have been fetched, so has_value() tells a course
    // that was asked for from one still closed.
    ASSERT_TRUE(waitFor([&] { return course->resumeCourseArr().has_value(); }));
    const auto sent = backend->lastRequest("GetResumeCourse");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->valueOr("ToUserId"), "238602");
    EXPECT_EQ(sent->valueOr("PositionId"), kOpenPosition);
    const auto& steps = *course->resumeCourseArr();
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.front()->OperationName.value_or(""), "邀请面试");
    driver.settle();
    EXPECT_TRUE(driver.hasText("邀请面试"));
}

TEST_F(KQResumeDetailsPageTest, ARefusedFirstLoadStaysEmptyAndOfflineKeepsThePage) {
    refuse("MemberContacts", kDetailsAction, "该简历已被删除");
    // Pushed by hand and not through open(), which returns after the answers have landed and the
    // page has settled; the message might be gone by then.
    auto refused = std::make_shared<KQResumeDetailsController>();
    refused->setToUserId(kSeekerId);
    show(std::make_shared<ui::ViewController>());
    push(refused);
    // The refusal's HUD is read as soon as it shows: it goes after a second.
    EXPECT_TRUE(waitForHud("该简历已被删除"));
    ASSERT_TRUE(allAnswersLanded());
    // The scroll view and the bar are built from an accepted answer, so a refused first load
    // leaves both null.
    EXPECT_EQ(refused->scrollView(), nullptr);
    EXPECT_EQ(refused->bottomView(), nullptr);

    answerAsDemo();
    auto page = open({kSeekerId, nullptr, "", false});
    ASSERT_NE(page, nullptr);
    auto scroll = page->scrollView();
    ASSERT_NE(scroll, nullptr);
    failToAnswer("MemberContacts", kDetailsAction);
    page->loadData();
    EXPECT_TRUE(waitForHud(KQProgressHUD::kNotNetWorkText));
    ASSERT_TRUE(allAnswersLanded());
    // The same pointer as before: a load that fails on a filled page leaves its views in place and
    // does not build them again.
    EXPECT_EQ(page->scrollView(), scroll);
    EXPECT_NE(page->bottomView(), nullptr);
}

TEST_F(KQResumeDetailsPageTest, TheBarFollowsTheState) {
    using Action = KQResumeDetailsBottomView::Action;
    struct Case {
        const char* status;
        const char* title;  // nullptr: the nib's, without an action
        std::vector<std::string> menu;
    };
    // The contact entries close the menu in the states that have one, except state 5, where
    // calling is the main button and drops out of the menu.
    const std::vector<std::string> contact = {"电话联系", "发送短信", "站内沟通"};
    // Takes its list by value and appends the three contact entries to that copy: with({"收藏简历"})
    // gives four titles, 收藏简历 first.
    auto with = [&](std::vector<std::string> first) {
        first.insert(first.end(), contact.begin(), contact.end());
        return first;
    };
    const Case cases[] = {
        {"0", "面试邀请", with({"收藏简历"})},
        {"1", "面试邀请", with({"简历不适合"})},
        {"2", "面试邀请", with({"简历不适合"})},
        {"3", "面试邀请", with({"简历不适合"})},
        {"4", "录用", with({"面试评价", "修改面试信息", "面试后不适合"})},
        {"5", "电话联系", {"发送短信", "站内沟通"}},
        {"6", "录用后不适合", with({"面试评价"})},
        {"7", "返回待处理", contact},
        {"8", "返回待处理", with({"面试评价"})},
        {"9", "返回待处理", with({"面试评价"})},
        {"abc", "面试邀请", with({"收藏简历"})},
        {"", "面试邀请", with({"收藏简历"})},
        {"12", nullptr, {}},
        {"-1", nullptr, {}},
        // Too long for a number: the nearest limit, never a state wrapped into 0 to 9 (2^32 + 4
        // used to read as 4).
        {"4294967300", nullptr, {}},
        {"-4294967292", nullptr, {}},
    };
    auto page = open({kSeekerId, nullptr, "", false});
    ASSERT_NE(page, nullptr);
    auto bar = page->bottomView();
    ASSERT_NE(bar, nullptr);
    // Text that is not a number, "abc" or "", reads as 0. Numbers outside 0 to 9 keep the nib's
    // title, get no action and show no menu. -4294967292 is checked for the same reason as its
    // neighbour: with 2^32 added it would be 4.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("Status \"") + c.status + "\"");
        // A new bar for each status, so that no action set by an earlier record can make a later
        // check pass.
        auto fresh = KQResumeDetailsBottomView::loadFromNib();
        auto model = std::make_shared<KQReceiveResumeModel>();
        model->Status = c.status;
        fresh->setModel(model);
        page->view()->addSubview(fresh);
        EXPECT_EQ(fresh->mainButton()->currentTitle(),
                  c.title ? c.title : KQResumeDetailsBottomView::kNibMainTitle);
        EXPECT_EQ(fresh->mainButton()->hasActions(ui::ControlEventTouchUpInside), c.title != nullptr);
        EXPECT_EQ(menuTitles(fresh), c.menu);
        fresh->removeFromSuperview();
    }
    // An empty record reads as state 0.
    bar->setModel(std::make_shared<KQReceiveResumeModel>());
    EXPECT_EQ(bar->mainButton()->currentTitle(), "面试邀请");
    EXPECT_EQ(KQResumeDetailsBottomView::mainEntry(4)->action, Action::Employ);

    // A second record replaces the first one's action: one tap, one question.
    auto hired = std::make_shared<KQReceiveResumeModel>();
    hired->Status = "7";
    bar->setModel(hired);
    ASSERT_TRUE(driver.tap(bar->mainButton()));
    driver.settle();
    EXPECT_TRUE(waitForAlert("您确定把此简历返回待处理吗?"));
    EXPECT_EQ(driver.alertButtonTitles(), (std::vector<std::string>{"取消", "确定"}));
    ASSERT_TRUE(driver.pressAlertButton("取消"));
    driver.settle();
    EXPECT_EQ(driver.topmostAlertView(), nullptr);
}

// The page reloads right after the form reported "邀请成功": the reload's busy view went over the
// message and its answer hid it, so a sent invitation said nothing. The reload after a change
// of the bar now runs without a HUD of its own.
TEST_F(KQResumeDetailsPageTest, ASentInvitationsMessageOutlivesThePagesReload) {
    auto page = open({"", record("238602"), "", false});
    ASSERT_NE(page, nullptr);
    auto form = filledInvitation(*page);
    ASSERT_NE(form, nullptr);
    const size_t loads = requestCount(kDetailsAction);
    form->send();
    ASSERT_TRUE(waitForRequest(kDetailsAction, loads + 1));
    // bottomView() is checked for null inside the wait, in case the reload replaces the bar while
    // the condition is polled. The title 录用 belongs to state 4, so it shows that the new record is
    // in.
    ASSERT_TRUE(waitFor(
        [&] { return page->bottomView() && page->bottomView()->mainButton()->currentTitle() == "录用"; }));
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_TRUE(hudShows(KQInviteView::kSentText));
    EXPECT_FALSE(driver.findByText("正在获取数据", false));
    // It leaves when its time is up.
    driver.settle(KQProgressHUD::kTextDuration + 0.5);
    EXPECT_FALSE(hudShows(KQInviteView::kSentText));
}

TEST_F(KQResumeDetailsPageTest, AStateChangeAsksSendsRefreshesThenReportsAndARefusalCallsNothing) {
    auto page = open({"", record(kSeekerId), kViewedPosition, true});
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->model()->Status.value_or(""), "2");
    // Accepted: the page reloads in the record's position before the success shows.
    page->setPositionId("");
    // Three values: empty if the opener's block did not run, false if it ran before the success
    // message was up, true if the message came first. The test wants false.
    std::optional<bool> reportedBeforeRefresh;
    // Replaces the block set by open(), so it has to raise openerRefreshes itself.
    page->setNeedsRefreshData([&] {
        ++openerRefreshes;
        reportedBeforeRefresh = hudShows("操作成功");
    });
    const size_t loads = requestCount(kDetailsAction);
    // The reload is held, so that what shows while it runs can be read.
    backend->holdAnswers(
        [](const sandbox::BackendRequest& request) { return request.action == kDetailsAction; });
    page->bottomView()->eliminateResumes();
    driver.settle();
    ASSERT_TRUE(waitForAlert("您确定淘汰此简历吗?"));
    EXPECT_EQ(driver.alertButtonTitles(), (std::vector<std::string>{"取消", "确定"}));
    ASSERT_TRUE(driver.pressAlertButton("确定"));
    driver.settle();
    // The request has reached the backend but its answer is held, so the message that shows next
    // does not depend on the reload finishing.
    ASSERT_TRUE(waitForRequest(kDetailsAction, loads + 1));
    EXPECT_TRUE(waitForHud("操作成功"));
    EXPECT_EQ(reportedBeforeRefresh, false);
    backend->releaseHeld();
    ASSERT_TRUE(allAnswersLanded());
    driver.settle();
    // The reload's answer leaves the message standing.
    EXPECT_TRUE(hudShows("操作成功"));
    const auto sent = backend->lastRequest("EliminateResumes");
    ASSERT_TRUE(sent);
    EXPECT_TRUE(sent->has("LoginPwd"));
    EXPECT_EQ(sent->valueOr("toEmployId"), kSeekerId);
    EXPECT_EQ(sent->valueOr("PositionId"), kViewedPosition);
    // The page's own position was emptied above, so the reload took kViewedPosition from the
    // record.
    EXPECT_EQ(backend->lastRequest(kDetailsAction)->valueOr("PositionId"), kViewedPosition);
    EXPECT_EQ(openerRefreshes, 1);
    // The demo backend moved the application from "2" to "7", and the bar followed with the title
    // of state 7.
    EXPECT_EQ(page->model()->Status.value_or(""), "7");
    EXPECT_EQ(page->bottomView()->mainButton()->currentTitle(), "返回待处理");

    // Refused: nothing reloads, nothing is reported.
    driver.settle(KQProgressHUD::kTextDuration + 0.5);
    refuse("MemberContacts", "ResumePending", "该简历当前状态不能进行此操作");
    const size_t reloads = requestCount(kDetailsAction);
    page->bottomView()->toPending();
    driver.settle();
    ASSERT_TRUE(waitForAlert("您确定把此简历返回待处理吗?"));
    ASSERT_TRUE(driver.pressAlertButton("确定"));
    driver.settle();
    ASSERT_TRUE(waitForRequest("ResumePending"));
    EXPECT_TRUE(waitForHud("该简历当前状态不能进行此操作"));
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(requestCount(kDetailsAction), reloads);
    EXPECT_EQ(openerRefreshes, 1);
}

TEST_F(KQResumeDetailsPageTest, EvaluatingRefreshesThePageWithTheNewBlock) {
    auto page = open({kSeekerId, nullptr, kInvitedPosition, true});
    ASSERT_NE(page, nullptr);
    page->bottomView()->interviewEvaluation();
    driver.settle();
    auto overlay =
        std::dynamic_pointer_cast<KQEditInterviewEvaluationView>(find("editInterviewEvaluationView"));
    ASSERT_NE(overlay, nullptr);
    overlay->ratingBar()->displayRating(3.5);
    ASSERT_TRUE(driver.tap(overlay->textView()));
    ASSERT_TRUE(driver.typeText("准时到场，沟通顺畅"));
    // Sent while the keyboard shows: the panel has risen above it.
    driver.settle();
    const size_t loads = requestCount(kDetailsAction);
    ASSERT_TRUE(driver.tap(overlay->okButton()));
    ASSERT_TRUE(waitForRequest(kDetailsAction, loads + 1));
    ASSERT_TRUE(allAnswersLanded());
    driver.settle();
    EXPECT_EQ(openerRefreshes, 1);
    // Looked up after the reload: the invited application had no evaluation before, so the block
    // comes from the new answer.
    auto evaluation = blockOf<KQInterviewEvaluation>(*page);
    ASSERT_NE(evaluation, nullptr);
    // 3.5 has an exact binary form, so comparing the floats with EXPECT_EQ works here.
    EXPECT_EQ(evaluation->ratingBar()->rating(), 3.5f);
    EXPECT_EQ(evaluation->textLabel()->text(), "准时到场，沟通顺畅");
}

TEST_F(KQResumeDetailsPageTest, CallDialsOnlyTheDigitsOfTheNumber) {
    struct Case {
        const char* phone;
        std::optional<std::string> url;
    };
    // The URL keeps digits and spaces and drops the rest: "138 0013 8000" stays as written,
    // "1380013ab;8000" becomes 13800138000, and a text without digits opens no URL.
    for (const Case& c : {Case{"138 0013 8000", "tel:138 0013 8000"},
                          Case{"1380013ab;8000", "tel:13800138000"}, Case{"电话;转", std::nullopt}}) {
        SCOPED_TRACE(c.phone);
        auto page = open({kSeekerId, nullptr, "", false});
        ASSERT_NE(page, nullptr);
        // Written straight into the page's record, from which the bar takes the number when asked
        // to call.
        page->model()->Phone = c.phone;
        // Application::shared() keeps the URLs of earlier cases, so the check is on growth: one
        // more, or none.
        const size_t opened = ui::Application::shared().openedURLs().size();
        page->bottomView()->phoneCall();
        driver.settle();
        ASSERT_TRUE(waitForAlert(std::string("拨打：") + c.phone + "？"));
        ASSERT_TRUE(driver.pressAlertButton("拨打"));
        driver.settle();
        if (c.url) {
            ASSERT_EQ(ui::Application::shared().openedURLs().size(), opened + 1);
            EXPECT_EQ(ui::Application::shared().openedURLs().back(), *c.url);
        } else {
            EXPECT_EQ(ui::Application::shared().openedURLs().size(), opened);
        }
    }
}

TEST_F(KQResumeDetailsPageTest, AHiddenNumberIsNeitherCalledNorTextedButChatStays) {
    auto page = open({kHidesPhone, nullptr, "", false});
    ASSERT_NE(page, nullptr);
    auto bar = page->bottomView();
    const size_t opened = ui::Application::shared().openedURLs().size();
    // The lambdas have different types; wrapping both in std::function lets one initializer list
    // hold them.
    for (const auto& act :
         {std::function<void()>([&] { bar->phoneCall(); }), std::function<void()>([&] { bar->message(); })}) {
        act();
        EXPECT_TRUE(waitForHud(KQResumeDetailsBottomView::kHiddenPhoneText));
        // Turning the action down comes before the question: there is no call alert, and no
        // composer was made either.
        EXPECT_EQ(driver.topmostAlertView(), nullptr);
        EXPECT_EQ(bar->controller(), nullptr);
    }
    EXPECT_EQ(ui::Application::shared().openedURLs().size(), opened);
    // Chat goes by user id, so a hidden number does not matter to it; the target is kHidesPhone
    // itself.
    bar->talk();
    driver.settle();
    auto conversation = std::dynamic_pointer_cast<VXConversationViewController>(
        driver.navigationController()->topViewController());
    ASSERT_NE(conversation, nullptr);
    EXPECT_EQ(conversation->conversationType(), 1u);
    EXPECT_EQ(conversation->targetId(), kHidesPhone);
    EXPECT_EQ(conversation->title(), page->model()->RealName.value_or("?"));
}

TEST_F(KQResumeDetailsPageTest, TextMessagesNeedTheDeviceAndEachResultHasItsAlert) {
    {
        auto page = open({kSeekerId, nullptr, "", false});
        ASSERT_NE(page, nullptr);
        // The override lasts to the end of this block, so the cases below find a device that can
        // send text again.
        kqx::testing::SettingsOverride settings(R"({"device.canSendText": false})");
        page->bottomView()->message();
        driver.settle();
        auto alert = std::dynamic_pointer_cast<ui::AlertView>(driver.topmostAlertView());
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->title(), "提示信息");
        EXPECT_EQ(alert->message(), "设备没有短信功能");
        ASSERT_TRUE(driver.pressAlertButton("确定"));
        driver.settle();
    }
    struct Case {
        device::MessageComposeResult result;
        const char* message;  // nullptr: no alert
    } cases[] = {
        {device::MessageComposeResult::Cancelled, "发送取消"},
        {device::MessageComposeResult::Sent, "发送成功"},
        {device::MessageComposeResult::Failed, "发送失败"},
        {static_cast<device::MessageComposeResult>(9), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message ? c.message : "other");
        auto page = open({kSeekerId, nullptr, "", false});
        ASSERT_NE(page, nullptr);
        auto bar = page->bottomView();
        bar->message();
        driver.settle();
        auto composer = bar->controller();
        ASSERT_NE(composer, nullptr);
        EXPECT_EQ(page->presentedViewController(), composer);
        EXPECT_EQ(composer->recipients(), (std::vector<std::string>{page->model()->Phone.value_or("")}));
        EXPECT_EQ(composer->body(), "");
        EXPECT_TRUE(driver.hasText("发送短信"));
        composer->finishWithResult(c.result);
        driver.settle();
        EXPECT_EQ(page->presentedViewController(), nullptr);
        auto alert = std::dynamic_pointer_cast<ui::AlertView>(driver.topmostAlertView());
        // The result 9 has no name in the enum. It closes the composer like the others but brings
        // up no alert, so there is nothing to press.
        if (!c.message) {
            EXPECT_EQ(alert, nullptr);
            continue;
        }
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->message(), c.message);
        ASSERT_TRUE(driver.pressAlertButton("确定"));
        driver.settle();
    }
}

TEST_F(KQResumeDetailsPageTest, CollectingAsksOnceAndAVisitorGetsTheLogin) {
    auto page = open({"", record("238601"), "", false});
    ASSERT_NE(page, nullptr);
    page->bottomView()->shoucang();
    driver.settle();
    ASSERT_TRUE(waitForAlert("您确定收藏此简历吗?"));
    ASSERT_TRUE(driver.pressAlertButton("确定"));
    driver.settle();
    EXPECT_TRUE(waitForHud("收藏成功"));
    ASSERT_TRUE(allAnswersLanded());
    const auto sent = backend->lastRequest("CollectionCVInfos");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->valueOr("CollectionUserId"), "238601");
    EXPECT_TRUE(sent->has("userPwd"));
    // Collecting does not tell the opener to refresh, unlike a change of state.
    EXPECT_EQ(openerRefreshes, 0);

    for (const char* action : {"collect", "call"}) {
        SCOPED_TRACE(action);
        signIn(kCompanyId, "1");
        // The page is opened as a company, and the account changes to a visitor while it is on the
        // screen. The bar therefore has to look at the account when an action is called, not when
        // it was built.
        auto visitorPage = open({"", record("238601"), "", false});
        ASSERT_NE(visitorPage, nullptr);
        signInAsVisitor();
        // The first half of the test left a CollectionCVInfos request in the log; it has to go
        // before a count of 0 can mean anything.
        backend->clearRequests();
        if (std::string(action) == "collect")
            visitorPage->bottomView()->shoucang();
        else
            visitorPage->bottomView()->phoneCall();
        EXPECT_EQ(topClassName(), "KQLoginViewController");
        EXPECT_EQ(requestCount("CollectionCVInfos"), 0u);
    }
}

}  // namespace

namespace {

using KQResumeDetailsInviteCoverTest = KQResumeDetailsPageTest;

// Runs on the page fixture under a second suite name. The form passes through three openings: to
// update, to invite and cancel, and to invite and send.
TEST_F(KQResumeDetailsInviteCoverTest, TheFormSitsOnADimmedCoverThatOnlyEndsEditingAndRisesWithTheKeyboard) {
    auto page = open({kSeekerId, nullptr, kViewedPosition, true});
    ASSERT_NE(page, nullptr);
    auto bar = page->bottomView();
    bar->updateInviteInfo();
    driver.settle();
    auto cover = bar->coverBtn();
    ASSERT_NE(cover, nullptr);
    auto form = bar->inviteView();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isUpdate);
    EXPECT_EQ(cover->superview().get(), page->view().get());
    // The cover starts 20 above the top of the page's view, and the form is centred on the cover,
    // not on the page.
    EXPECT_DOUBLE_EQ(cover->frame().y(), -20);
    EXPECT_EQ(cover->backgroundColor(), ui::Color::black().withAlpha(0.5));
    EXPECT_EQ(form->superview().get(), cover.get());
    EXPECT_DOUBLE_EQ(form->center().x, cover->bounds().width() / 2);
    EXPECT_DOUBLE_EQ(form->center().y, cover->bounds().height() / 2);
    form->cancel();
    driver.settle();

    // Typing lifts the form; a tap on the cover closes the keyboard, keeps the form, lowers it.
    bar->invite();
    driver.settle();
    // After cancel() the bar makes a new form and cover, so the pointers from the first opening
    // are replaced.
    form = bar->inviteView();
    cover = bar->coverBtn();
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->isUpdate);
    // The position's lookup has answered and its busy view is gone.
    ASSERT_TRUE(allAnswersLanded());
    driver.settle(1);
    ASSERT_TRUE(driver.tap(form->contactPerson()));
    driver.settle();
    EXPECT_TRUE(form->contactPerson()->isEditing());
    kqx::testing::expectFormLiftedClearOfKeyboard(*cover, *form, *window);
    // A point near the left edge, outside the centred form, so the tap lands on the cover.
    ASSERT_TRUE(driver.tapAt(ui::Point{10, 80}));
    driver.settle();
    EXPECT_FALSE(form->contactPerson()->isEditing());
    // A vertical shift of 0 means the form is back at its place after the keyboard has gone.
    EXPECT_DOUBLE_EQ(form->transform().ty, 0);
    EXPECT_EQ(form->superview().get(), cover.get());

    // Cancelled: cover and form go, nothing reloads, the record is not marked.
    const size_t loads = requestCount(kDetailsAction);
    form->cancel();
    // Checked without settling: the bar lets go of the cover within cancel(). The test's own
    // shared pointers keep cover and form alive, so their superviews can still be asked.
    EXPECT_EQ(bar->coverBtn(), nullptr);
    EXPECT_EQ(cover->superview(), nullptr);
    EXPECT_EQ(form->superview(), nullptr);
    EXPECT_EQ(openerRefreshes, 0);
    // Holds the record itself, because the reload after sending may give the page another one; the
    // mark is checked on this object.
    const auto record = page->model();
    EXPECT_FALSE(record->IsInvite);

    // Sent (the form tells its host after the backend took it): the page reloads and the
    // record is marked invited.
    bar->invite();
    driver.settle();
    form = bar->inviteView();
    ASSERT_NE(form, nullptr);
    // The delegate is held weakly, so lock() gives nullptr once the host is gone.
    auto host = form->delegate.lock();
    ASSERT_NE(host, nullptr);
    // Calls the host as the form would after a successful send. No invitation goes to the backend
    // here, so what follows is the host's own work: mark the record, reload, tell the opener.
    host->inviteViewRemoveFromeSuperViewWithStatus(true);
    EXPECT_TRUE(record->IsInvite);
    ASSERT_TRUE(waitForRequest(kDetailsAction, loads + 1));
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(openerRefreshes, 1);
}

}  // namespace

namespace {

TEST_F(KQResumeDetailsPageTest, AnEmptyAnswerBuildsTheThreeHeadersAndStateZeroAndComingBackLoadsNothing) {
    // A success code with an empty list: the page treats it as loaded, not refused, and so builds
    // its headers and a bar.
    backend->handle("MemberContacts", kDetailsAction, [](const sandbox::BackendRequest&) {
        return sandbox::envelope("1", "", nlohmann::json::array());
    });
    auto page = open({kSeekerId, nullptr, kInvitedPosition, false});
    ASSERT_NE(page, nullptr);
    std::vector<std::string> titles;
    for (const auto& [title, top] : headers(*page)) titles.push_back(title);
    // 自我介绍 is left out when there is nothing to show, while the first three headers are there even
    // without content.
    EXPECT_EQ(titles, (std::vector<std::string>{"求职意向", "工作经验", "教育经历"}));
    ASSERT_NE(page->bottomView(), nullptr);
    EXPECT_EQ(page->bottomView()->mainButton()->currentTitle(), "面试邀请");
    EXPECT_EQ(menuTitles(page->bottomView()).front(), "收藏简历");

    // Only the bar reloads the page: covering it and coming back asks for nothing.
    const size_t loads = requestCount(kDetailsAction);
    // An empty controller covers the page, so a rise in the count could come from the page alone.
    push(std::make_shared<ui::ViewController>());
    driver.settle();
    ASSERT_TRUE(driver.tapBack());
    driver.settle();
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(requestCount(kDetailsAction), loads);
}

}  // namespace
