// The tour's walk through the seeker's personal centre, the "me" tab: the demo seeker's header,
// counts and the tab's badge once its member information and counts have landed, the
// completeness note, the photo sheet and a new portrait taken and uploaded, the resume refresh's
// message, the follow and fans lists, a resume-state list and the customer service as the
// service rows open it; and the seeker visitor's centre with its login button.
#include "app/Tour.h"

#include <algorithm>
#include <memory>

#include "Classes/Community/KQProfileViewController.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/widgets/KQPhotoChooser.h"
#include "Classes/Kit/widgets/KQResumeRefresh.h"
#include "im/kit/conversation/VXConversationViewController.h"
#include "platform/base/Clock.h"
#include "platform/device/ImagePickerController.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

namespace kqx::app {

// Walks the signed-in seeker's centre in named steps, each answering true or false, with why()
// leaving a reason on many of the failures. Most steps begin at centre(), which brings the tab
// back to its root, so they don't depend on the screen the step before left open. The note, the
// photo sheet and the portrait instead work on the page remembered in `opened` and must run in
// that order: the portrait is taken from the sheet left open. Pushed screens are checked through
// opens() by class name, and alerts are cleared at the end.
void Tour::seekerCentreSteps() {
    // The "me" tab selected and its stack back at the centre, scrolled to its top.
    auto centre = [&]() -> std::shared_ptr<KQProfileViewController> {
        // Null comes back when the tab can't be selected, when there is no navigation controller,
        // or when the cast below finds another screen at the root, so callers test the page before
        // using it.
        if (!selectTab(kMeTab)) return nullptr;
        auto navigation = driver_.navigationController();
        if (!navigation) return nullptr;
        navigation->popToRootViewControllerAnimated(false);
        // Past the HUD clean-up that follows a pop.
        driver_.settle(1.5);
        auto page = std::dynamic_pointer_cast<KQProfileViewController>(navigation->topViewController());
        if (page) page->tableView()->setContentOffset({0, 0});
        return page;
    };
    // A control of the centre tapped, its screen pushed and settled.
    auto opens = [&](const char* outlet, const char* screen) {
        // centre() runs before the lookup so that the label is searched for on the settled centre,
        // not on a screen still pushed over it.
        auto page = centre();
        auto control = driver_.findByAccessibilityLabel(outlet);
        if (!page || !control || !driver_.tap(control)) return why(std::string("no ") + outlet);
        const bool pushed = waitFor([&] { return networkIdle() && topScreenClassName() == screen; });
        driver_.settle(1);
        return pushed || why(std::string("not on ") + screen);
    };

    // Weak, so the steps don't keep the screen alive; each later step locks it and fails if the
    // page is gone.
    std::weak_ptr<KQProfileViewController> opened;
    step("seeker-centre", [&] {
        auto page = centre();
        opened = page;
        if (!page) return false;
        // An idle network alone doesn't prove the page was filled, so the name's title and a
        // count's text must also be there. The title is tested for presence before it is read.
        const bool filled = waitFor([&] {
            return networkIdle() && page->name()->currentTitle() && !page->name()->currentTitle()->empty() &&
                   !page->countLabel("beViewedN")->text().empty();
        });
        driver_.settle(1);
        auto navigation = page->navigationController();
        // Without a navigation controller this is nullopt, which counts as a missing badge.
        const auto badge = navigation ? navigation->tabBarItem()->badgeValue() : std::nullopt;
        return filled && (badge.has_value() || why("no badge on the tab"));
    });
    step("seeker-centre-completeness-note", [&] {
        auto page = opened.lock();
        auto account = KQAccountTool::account();
        // No account and an account without showInfo both end as an empty string, and the step
        // then fails before it taps anything.
        const std::string info = account ? account->showInfo.value_or("") : "";
        if (!page || info.empty() || !driver_.tap(page->infoProportion())) return why("no completeness note");
        driver_.settle(0.5);
        return driver_.hasText(info);
    });
    // The note is closed outside its step, so an early return in there doesn't skip this press
    // before the portrait is tapped.
    driver_.pressAlertButton("确定");
    driver_.settle(0.5);
    step("seeker-centre-photo-sheet", [&] {
        auto page = opened.lock();
        if (!page || !driver_.tap(page->icon())) return false;
        driver_.settle(1);
        return page->photoChooser() && page->photoChooser()->coverView() &&
               driver_.findByAccessibilityLabel("takePhoto", true) != nullptr;
    });
    step("seeker-centre-new-portrait", [&] {
        auto page = opened.lock();
        return page && portraitTaken(*page);
    });
    step("seeker-centre-resume-refreshed", [&] {
        auto page = centre();
        if (!page) return false;
        // centre() has just put the list at its top, so the row with the refresh control is
        // scrolled into view before its label is looked up.
        page->tableView()->scrollRectToVisible(page->tableView()->rectForRowAtIndexPath({1, 1}), false);
        driver_.settle(0.5);
        auto refresh = driver_.findByAccessibilityLabel("refreshResume");
        if (!refresh || !driver_.tap(refresh)) return why("no refresh control");
        return waitFor([&] { return driver_.hasText(KQResumeRefresh::kRefreshedText); });
    });
    // Moves the clock past the message's own duration instead of waiting it out, before the next
    // steps look at other screens.
    base::Clock::advance(KQResumeRefresh::kNoteSeconds);
    driver_.settle(0.5);
    // Follows and fans share one screen class. Since opens() first returns to the centre, the fans
    // step can't pass on the follows screen left on the stack.
    step("seeker-centre-follows", [&] { return opens("guanzhu", "KQFocusAndFansController"); });
    step("seeker-centre-fans", [&] { return opens("fans", "KQFocusAndFansController"); });
    step("seeker-centre-state-list", [&] { return opens("interviewBtn", "KQResumeStateViewController"); });
    step("seeker-centre-customer-service", [&] {
        auto page = centre();
        if (!page) return false;
        // forRow takes the row first and the section second, while selectRow below takes the
        // section first.
        const auto path = ui::IndexPath::forRow(3, KQProfileViewController::kServiceSection);
        page->tableView()->scrollRectToVisible(page->tableView()->rectForRowAtIndexPath(path), false);
        driver_.settle(0.5);
        if (!driver_.selectRow(page->tableView(), path.section, path.row)) return false;
        // Looked up again on every call, because the conversation is pushed only some time after
        // the row is selected.
        auto chat = [&] {
            auto navigation = driver_.navigationController();
            return std::dynamic_pointer_cast<VXConversationViewController>(
                navigation ? navigation->topViewController() : nullptr);
        };
        // Being on the conversation is not enough: its service status must also have left 0.
        const bool serving = waitFor([&] { return chat() && chat()->currentServiceStatus() != 0; });
        driver_.settle(1);
        return serving && chat()->targetId() == KQProfileViewController::kServiceTargetId &&
               (picturesArrived() || why("the conversation's portraits did not come"));
    });
    // Clears up to three alerts, stopping early when none is left or a press fails; the bound
    // keeps a returning alert from looping forever. The same loop follows centre() for alerts that
    // show up on the way back.
    for (int i = 0; i < 3 && driver_.topmostAlertView() && driver_.pressAlertButtonAtIndex(0); ++i)
        driver_.settle(0.5);
    centre();
    for (int i = 0; i < 3 && driver_.topmostAlertView() && driver_.pressAlertButtonAtIndex(0); ++i)
        driver_.settle(0.5);
}

// Expects the photo sheet to be open already. Success is judged by comparing the account's
// portrait address from before the shot with the one stored afterwards.
bool Tour::portraitTaken(KQPersonalCentre& centre) {
    auto before = KQAccountTool::account();
    // A copy taken before the tap, so a later change to the account can't alter it. If there was
    // no address before, old is nullopt and whichever address is stored counts as new.
    const auto old = before ? before->HeadPortraitPath : std::nullopt;
    auto take = driver_.findByAccessibilityLabel("takePhoto", true);
    if (!take || !driver_.tap(take)) return why("no photo sheet");
    driver_.settle(1);
    if (!driver_.tapText(device::ImagePickerController::kShutterTitle)) return why("no camera");
    // The upload's own answer, not a member information landing meanwhile.
    const bool stored = waitFor([&] {
        // The account is fetched anew on each pass, and all the conditions must hold in the same
        // pass, while the success text is still showing.
        auto account = KQAccountTool::account();
        const auto huds = driver_.hudTexts();
        return networkIdle() && std::find(huds.begin(), huds.end(), "上传成功") != huds.end() && account &&
               account->HeadPortraitPath && account->HeadPortraitPath != old;
    });
    if (stored && !picturesArrived()) return why("the new portrait did not come");
    driver_.settle(1);
    // Besides the stored address, the page must show an image and the camera must have been
    // dismissed.
    return (stored || why("no new portrait address was stored")) && centre.icon()->image() != nullptr &&
           !centre.presentedViewController();
}

// Expects nobody to be signed in, as it does not sign out itself. It checks what must be absent
// (the info view and the right bar button) as well as the login button.
void Tour::seekerVisitorCentreStep() {
    step("seeker-visitor-centre", [&] {
        if (!selectTab(kMeTab)) return false;
        auto navigation = driver_.navigationController();
        if (!navigation) return false;
        navigation->popToRootViewControllerAnimated(false);
        driver_.settle(1);
        auto page = std::dynamic_pointer_cast<KQProfileViewController>(navigation->topViewController());
        return page && page->infoView()->superview() == nullptr && !page->loginBtn()->isHidden() &&
               driver_.findByAccessibilityLabel("loginBtn", true) != nullptr &&
               page->navigationItem().rightBarButtonItem() == nullptr;
    });
}

}  // namespace kqx::app
