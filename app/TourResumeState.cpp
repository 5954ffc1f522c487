// The tour's walk through what became of the signed-in seeker's applications: the resume
// states opened from the home tab's entry, each of their tabs, an invited interview with its
// processing history open and the refusal's confirmation (cancelled), then the application
// records and the recruiters' letters, pushed on the "me" tab as its rows will.
#include "app/Tour.h"

#include "Classes/Foundation/KQCustormTabBarController.h"
#include "Classes/Resume/KQApplyRecordController.h"
#include "Classes/Resume/KQInterviewDetailsController.h"
#include "Classes/Resume/KQInterviewDetailsInfoView.h"
#include "Classes/Resume/KQResumeCourseView.h"
#include "Classes/Resume/KQResumeStateCellModel.h"
#include "Classes/Resume/KQResumeStateListController.h"
#include "Classes/Resume/KQResumeStateViewController.h"
#include "Classes/Resume/KQXManagerMailController.h"
#include "platform/net/HttpEngine.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"

namespace kqx::app {

namespace {

// Gives nullptr both without a navigation controller and when another screen is on top, so it can
// be polled while a push is still under way.
std::shared_ptr<KQResumeStateViewController> statesOn(const ui::testing::Driver& driver) {
    auto navigation = driver.navigationController();
    return navigation ? std::dynamic_pointer_cast<KQResumeStateViewController>(navigation->topViewController())
                      : nullptr;
}

// The built list of the tab, once its rows have come.
std::shared_ptr<KQResumeStateListController> answeredList(const KQResumeStateViewController& states, int tab) {
    // Children of other classes fail the cast and are passed over. A list's type is text counted
    // from one while tabs count from zero, so tab 0 looks for "1".
    for (const auto& child : states.childViewControllers()) {
        auto list = std::dynamic_pointer_cast<KQResumeStateListController>(child);
        // The engine is shared, so a transfer started elsewhere also holds the answer back. A tab
        // with no rows never counts as answered, and a wait for it fails.
        if (list && std::string(list->resumeType()) == std::to_string(tab + 1) && !list->dataArr().empty() &&
            net::HttpEngine::shared().transfersUnderWay() == 0)
            return list;
    }
    return nullptr;
}

std::shared_ptr<ui::ViewController> profileScene(const std::string& scene) {
    auto board = ui::Storyboard::storyboardWithName(KQCustormTabBarController::kProfileStoryboard);
    return board ? board->instantiateViewControllerWithIdentifier(scene) : nullptr;
}

}  // namespace

void Tour::resumeStateSteps() {
    step("resume-states-viewed", [&] {
        if (!selectTab(0)) return false;
        // The tab may still have screens pushed on it, and the entry is looked for on its root.
        if (auto navigation = driver_.navigationController()) navigation->popToRootViewControllerAnimated(false);
        driver_.settle(1);
        auto entry = driver_.findByAccessibilityLabel("beViewed");
        if (!entry || !driver_.tap(entry)) return false;
        driver_.settle(1);
        // The screen is looked up again on every poll, as it may not be on top yet at the first.
        // Pictures are waited for only after the rows are in.
        return waitFor([&] {
                   auto states = statesOn(driver_);
                   return states && answeredList(*states, KQShowsResumeStates::kBeViewed);
               }) &&
               picturesArrived();
    });
    // The order matters: all states comes last, which leaves its list showing for the interview
    // step that selects a row in it.
    for (const auto& [tab, name] : {std::pair{KQShowsResumeStates::kInterviews, "resume-states-interviews"},
                                    std::pair{KQShowsResumeStates::kAllStates, "resume-states-all"}}) {
        // tab is copied into the capture by name because C++17 doesn't let a lambda capture a
        // structured binding by reference.
        step(name, [&, tab = tab] {
            auto states = statesOn(driver_);
            // The same tab value serves as the index of the button and, raised by one, as the type
            // of the list that is waited for.
            if (!states || !driver_.tap(states->tabBtns()[static_cast<size_t>(tab)])) return false;
            driver_.settle(1);
            return waitFor([&] { return answeredList(*states, tab) != nullptr; }) && picturesArrived();
        });
    }
    step("interview-details-course", [&] {
        auto states = statesOn(driver_);
        auto list = states ? answeredList(*states, KQShowsResumeStates::kAllStates) : nullptr;
        if (!list) return false;
        // The first invitation that can still be refused, with its address.
        const auto& rows = list->dataArr();
        // Stays -1 until a row fits, and the loop ends at the first that does: with matches at
        // rows 2 and 5 it keeps 2. A missing address is treated like an empty one. Without a match
        // the step fails before anything is selected.
        int chosen = -1;
        for (size_t i = 0; i < rows.size() && chosen < 0; ++i)
            if (rows[i]->Status == "4" && !rows[i]->InterViewAddress.value_or("").empty()) chosen = static_cast<int>(i);
        if (chosen < 0 || !driver_.selectRow(list->tableView(), 0, chosen)) return false;
        driver_.settle(1);
        auto navigation = driver_.navigationController();
        auto details = navigation ? std::dynamic_pointer_cast<KQInterviewDetailsController>(navigation->topViewController())
                                  : nullptr;
        if (!details || !waitFor([&] { return details->courseView() != nullptr; })) return false;
        auto course = details->courseView();
        if (!driver_.tap(course->switchBtn())) return false;
        // A value in the optional means that the history has been answered, even with no entries.
        // Whether it has any is judged at the end of the step, so an empty history fails there and
        // not by running out the wait.
        if (!waitFor([&] {
                return course->resumeCourseArr().has_value() && net::HttpEngine::shared().transfersUnderWay() == 0;
            }))
            return false;
        driver_.settle(1);
        auto scroll = details->scrollView();
        // The driver scrolls by a distance, not to a position, so the way already covered is taken
        // off: from 120 with a maximum of 500 it scrolls 380.
        driver_.scroll(scroll, scroll->maxContentOffset().y - scroll->contentOffset().y);
        driver_.settle(1);
        return !course->resumeCourseArr()->empty();
    });
    step("interview-refusal-confirmation", [&] {
        auto navigation = driver_.navigationController();
        auto details = navigation ? std::dynamic_pointer_cast<KQInterviewDetailsController>(navigation->topViewController())
                                  : nullptr;
        auto info = details ? details->interviewDetailsInfoView() : nullptr;
        if (!info) return false;
        // The step before left the page at its foot; it is brought back to the top before the
        // button near the start of the walk is tapped.
        details->scrollView()->setContentOffset({0, 0});
        if (!driver_.tap(info->rejectBtn())) return false;
        driver_.settle(1);
        const auto titles = driver_.alertButtonTitles();
        // The whole list is compared, so the alert needs exactly these two buttons in this order.
        // No alert, or one with other buttons, fails the step.
        return titles == std::vector<std::string>{"取消", "确定"};
    });
    step("interview-refusal-cancelled", [&] {
        if (!driver_.pressAlertButton("取消")) return false;
        driver_.settle(1);
        auto navigation = driver_.navigationController();
        auto details = navigation ? std::dynamic_pointer_cast<KQInterviewDetailsController>(navigation->topViewController())
                                  : nullptr;
        auto info = details ? details->interviewDetailsInfoView() : nullptr;
        // Cancelling must leave the invitation open to refusal: the button is still enabled and no
        // alert remains.
        return info && info->rejectBtn()->isEnabled() && !driver_.topmostAlertView();
    });
    if (auto navigation = driver_.navigationController()) navigation->popToRootViewControllerAnimated(false);
    driver_.settle(1);

    // The two screens get the same treatment, one after the other, and each is popped before the
    // next is pushed so that both start from the tab's root.
    for (const auto& [scene, name] : {std::pair{KQApplyRecordController::kScene, "application-records"},
                                      std::pair{KQXManagerMailController::kScene, "recruiter-letters"}}) {
        step(name, [&, scene = scene] {
            // The base class is enough here, since only the table is read. A scene that is missing
            // or has no table controller gives null and fails the step.
            auto screen = std::dynamic_pointer_cast<ui::TableViewController>(profileScene(scene));
            // Needs both quiet on the network and at least one row in the first section; an empty
            // list therefore fails the step.
            return screen && pushOnMeTab(screen) && waitFor([&] {
                       return net::HttpEngine::shared().transfersUnderWay() == 0 &&
                              screen->tableView()->numberOfRowsInSection(0) > 0;
                   });
        });
        if (auto navigation = driver_.navigationController()) navigation->popToRootViewControllerAnimated(false);
        driver_.settle(1);
    }
}

}  // namespace kqx::app
