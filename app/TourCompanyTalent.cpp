// The tour's walk through a popular talent of the demo company's home: the resume with its
// action bar and the bar's menu, the invitation overlay with its position chooser and date
// picker, the invitation sent and the bar turned to hiring; the same candidate's interview of
// yesterday pushed as the applicant lists do, shown, evaluated with three and a half stars, and
// its course opened, hired after the bar's question.
#include "app/Tour.h"

#include "Classes/Company/KQCompanyHomePage.h"
#include "Classes/Kit/forms/PlaceholderTextView.h"
#include "Classes/Kit/widgets/RatingBar.h"
#include "Classes/Resume/KQResumeCourseView.h"
#include "Classes/Talent/KQChooseInvitePositonController.h"
#include "Classes/Talent/KQEditInterviewEvaluationView.h"
#include "Classes/Talent/KQInterviewEvaluation.h"
#include "Classes/Talent/KQInviteView.h"
#include "Classes/Talent/KQResumeDetailsBottomView.h"
#include "Classes/Talent/KQResumeDetailsController.h"
#include "platform/base/Date.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/StackConstraints.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

namespace kqx::app {

namespace {

// The second popular talent: not the demo seeker, whose applications later steps use.
constexpr int kTalentRow = 1;
constexpr const char* kTalentEvaluation = "鉴定功底扎实，沟通顺畅";
// The talent's interview with the demo company that has taken place (yesterday, for its jewellery
// appraiser post; applications.json): the one an evaluation is for, rather than the one just
// arranged for days ahead.
constexpr const char* kPastInterviewPosition = "810065";
// What the company offers that talent, an appraiser of twenty years: a post of his trade.
const std::vector<std::string> kAppraiserTrade = {"质检员", "钻石分级师", "珠宝鉴定师"};

template <class Screen>
std::shared_ptr<Screen> talentTop(const ui::testing::Driver& driver) {
    auto navigation = driver.navigationController();
    return navigation ? std::dynamic_pointer_cast<Screen>(navigation->topViewController()) : nullptr;
}

std::string talentMainTitle(const KQResumeDetailsController& page) {
    auto bar = page.bottomView();
    auto main = bar ? bar->mainButton() : nullptr;
    return main ? main->currentTitle().value_or("") : std::string();
}

}  // namespace

void Tour::companyTalentSteps() {
    std::weak_ptr<KQResumeDetailsController> homePage;
    step("company-talent-menu", [&] {
        if (!selectTab(0)) return false;
        auto navigation = driver_.navigationController();
        if (!navigation) return false;
        navigation->popToRootViewControllerAnimated(false);
        driver_.settle(0.5);
        auto home = std::dynamic_pointer_cast<KQCompanyHomePage>(navigation->topViewController());
        if (!home || static_cast<int>(home->popularArr().size()) <= kTalentRow)
            return why("the home shows too few popular talents");
        if (!driver_.selectRow(home->tableView(), 0, kTalentRow)) return false;
        driver_.settle(1);
        auto page = talentTop<KQResumeDetailsController>(driver_);
        if (!page) return why("the talent opened no resume");
        homePage = page;
        if (!waitFor([&] { return talentMainTitle(*page) == "面试邀请"; }))
            return why("the bar offers no invitation");
        auto bar = page->bottomView();
        if (!driver_.tap(bar->othersButton())) return false;
        driver_.settle(0.5);
        return driver_.hasText("收藏简历") && driver_.hasText("站内沟通");
    });
    step("company-talent-invite-positions", [&] {
        auto page = homePage.lock();
        if (!page) return false;
        // The menu goes the way a tap beside it sends it.
        driver_.tapAt({5, 200});
        driver_.settle(0.5);
        if (ui::PopupMenu::shownMenu()) return why("the menu stayed open");
        if (!driver_.tap(page->bottomView()->mainButton())) return false;
        driver_.settle(1);
        if (!page->bottomView()->inviteView()) return why("the invitation overlay did not open");
        if (!driver_.tap(driver_.findByAccessibilityLabel("selectInvitePostBtn", true))) return false;
        driver_.settle(1);
        auto chooser = talentTop<KQChooseInvitePositonController>(driver_);
        return chooser && waitFor([&] { return !chooser->dataArr().empty(); }) && (driver_.settle(1), true);
    });
    step("company-talent-invite-time", [&] {
        if (!chooseOpenInvitePosition(kAppraiserTrade)) return false;
        auto page = homePage.lock();
        if (!page || talentTop<KQResumeDetailsController>(driver_) != page) return false;
        auto form = page->bottomView()->inviteView();
        if (!form || !waitFor([&] { return !form->contactTel()->text().empty(); }))
            return why("the position's contact did not come");
        if (!driver_.tap(driver_.findByAccessibilityLabel("selectInviteTimeBtn", true))) return false;
        driver_.settle(1);
        return driver_.findByClassName("KKDateTimePicker", true) != nullptr;
    });
    step("company-talent-invited", [&] {
        auto page = homePage.lock();
        if (!page || !confirmInvitationTime(3, "15:00")) return false;
        if (!driver_.tap(driver_.findByAccessibilityLabel("sendBtn", true))) return false;
        if (!waitFor([&] { return talentMainTitle(*page) == "录用"; }))
            return why("the invitation did not go");
        // Past the success message, onto the page it leaves.
        driver_.settle(2);
        return !page->bottomView()->inviteView();
    });

    std::weak_ptr<KQResumeDetailsController> listPage;
    step("company-talent-interview", [&] {
        auto shown = homePage.lock();
        if (!shown || !shown->model()) return false;
        // The applicant lists push their row with its position and the interview.
        auto record = std::make_shared<KQReceiveResumeModel>(*shown->model());
        record->PositionId = kPastInterviewPosition;
        record->intervieInfo.reset();
        auto page = std::make_shared<KQResumeDetailsController>();
        page->setModel(record);
        page->setPositionId(kPastInterviewPosition);
        page->setIsShowInterviewInfo(true);
        listPage = page;
        if (!pushOnTab(0, page)) return false;
        if (!waitFor([&] {
                return talentMainTitle(*page) == "录用" &&
                       driver_.findByClassName("KQInterviewInfoView") != nullptr;
            }))
            return why("the interview did not show");
        // One that has taken place: its day is before today's.
        std::optional<base::Date> held;
        if (auto shownRecord = page->model();
            shownRecord && shownRecord->intervieInfo && !shownRecord->intervieInfo->empty())
            held = base::dates::parse(
                shownRecord->intervieInfo->back().InterViewTime.value_or("").substr(0, 10), "yyyy-MM-dd");
        if (!held || *held >= base::dates::startOfDay(base::Date::now()))
            return why("the interview shown has not taken place");
        driver_.scroll(page->scrollView(), 2000);
        driver_.settle(1);
        return true;
    });
    step("company-talent-evaluation-form", [&] {
        auto page = listPage.lock();
        if (!page || !driver_.tap(page->bottomView()->othersButton())) return false;
        driver_.settle(0.5);
        if (!driver_.tapText("面试评价")) return why("the menu offers no evaluation");
        driver_.settle(1);
        auto form = std::dynamic_pointer_cast<KQEditInterviewEvaluationView>(
            driver_.findByClassName("KQEditInterviewEvaluationView", true));
        if (!form) return false;
        // A finger lifted on the fourth star's left half.
        auto stars = form->ratingBar();
        auto fourth = stars ? stars->star(4) : nullptr;
        if (!fourth) return false;
        const auto frame = fourth->frame();
        const auto point = stars->convertPointToView(
            {frame.origin.x + frame.size.width / 4, frame.origin.y + frame.size.height / 2}, nullptr);
        if (!driver_.tapAt(point) || stars->rating() != 3.5f)
            return why("the stars did not take three and a half");
        if (!driver_.tap(form->textView()) || !driver_.typeText(kTalentEvaluation)) return false;
        driver_.settle(0.5);
        return true;
    });
    step("company-talent-evaluated", [&] {
        auto page = listPage.lock();
        auto form = std::dynamic_pointer_cast<KQEditInterviewEvaluationView>(
            driver_.findByClassName("KQEditInterviewEvaluationView", true));
        if (!page || !form) return false;
        // Sent while typing: the panel has risen above the keyboard.
        if (!driver_.tap(form->okButton())) return why("the send button lies under the keyboard");
        std::shared_ptr<KQInterviewEvaluation> block;
        if (!waitFor([&] {
                block = std::dynamic_pointer_cast<KQInterviewEvaluation>(
                    driver_.findByClassName("KQInterviewEvaluation", false));
                return block && !driver_.findByClassName("KQEditInterviewEvaluationView", true);
            }))
            return why("the evaluation did not show");
        driver_.settle(2);
        driver_.scroll(page->scrollView(), 2000);
        driver_.settle(1);
        return block->ratingBar()->rating() == 3.5f && block->textLabel()->text() == kTalentEvaluation;
    });
    step("company-talent-course", [&] {
        auto page = listPage.lock();
        auto course = page ? std::dynamic_pointer_cast<KQResumeCourseView>(
                                 driver_.findByClassName("KQResumeCourseView", false))
                           : nullptr;
        if (!course || !driver_.tap(course->switchBtn())) return why("the course did not open");
        if (!waitFor([&] { return course->resumeCourseArr() && !course->resumeCourseArr()->empty(); }))
            return why("the course listed no steps");
        driver_.settle(1);
        driver_.scroll(page->scrollView(), 2000);
        driver_.settle(1);
        return driver_.hasText("邀请面试");
    });
    step("company-talent-hire-question", [&] {
        auto page = listPage.lock();
        if (!page || !driver_.tap(page->bottomView()->mainButton())) return false;
        driver_.settle(0.5);
        return driver_.hasText("您确定录用此简历吗?");
    });
    step("company-talent-hired", [&] {
        auto page = listPage.lock();
        if (!page || !driver_.pressAlertButton("确定")) return false;
        if (!waitFor([&] { return talentMainTitle(*page) == "录用后不适合"; }))
            return why("the hire was not taken");
        driver_.settle(0.3);
        return page->model() && KQResumeDetailsBottomView::stateOf(page->model()->Status) == 6;
    });
    step("company-talent-done", [&] {
        driver_.settle(2);
        driver_.navigationController()->popToRootViewControllerAnimated(false);
        driver_.settle(1);
        return true;
    });
}

}  // namespace kqx::app
