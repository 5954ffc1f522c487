// The tour's steps on a position's actions: the signed-in seeker's contact menu and share sheet,
// and the seeker visitor's apply, which asks for a login.
#include <memory>
#include <string>

#include "Classes/Kit/models/KQShowsPosition.h"
#include "app/Tour.h"
#include "platform/kits/Share.h"
#include "platform/kits/ShareSheetView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/ViewController.h"

namespace kqx::app {

namespace {

// A position of the demo world.
constexpr const char* kPositionId = "810001";

}  // namespace

// Opens the position as a list does (the details container by its storyboard name) on the
// selected tab and waits for its bottom bar.
bool Tour::openPositionWithActions() {
    auto navigation = driver_.navigationController();
    auto board = ui::Storyboard::storyboardWithName(KQShowsPosition::kStoryboard);
    auto screen = board ? board->instantiateInitialViewController() : nullptr;
    auto* position = dynamic_cast<KQShowsPosition*>(screen.get());
    if (!navigation || !position) return false;
    position->setPositionManagementId(kPositionId);
    position->setIsAdd("1");
    navigation->pushViewController(screen, true);
    driver_.settle(1);
    const bool shown = waitFor([&] { return driver_.findByAccessibilityLabel("mainBtn", true) != nullptr; });
    driver_.settle(1);
    return shown;
}

void Tour::positionActionsSteps() {
    step("position-contact-menu", [&] {
        if (!selectTab(1) || !openPositionWithActions()) return false;
        auto more = driver_.findByAccessibilityLabel("moreBtn", true);
        if (!more || !driver_.tap(more)) return false;
        driver_.settle(0.5);
        return ui::PopupMenu::shownMenu() != nullptr && driver_.hasText("发短信") && driver_.hasText("站内沟通");
    });
    ui::PopupMenu::dismiss();
    driver_.settle(0.5);
    step("position-share-sheet", [&] {
        auto share = driver_.findByAccessibilityLabel("shareBtn", true);
        if (!share || !driver_.tap(share)) return false;
        const bool shown = waitFor([] { return kits::Share::shared().presentedSheetView() != nullptr; });
        driver_.settle(1);
        return shown && driver_.hasText(kits::ShareSheetView::kTitle);
    });
    driver_.tapText(kits::ShareSheetView::kCancelTitle);
    driver_.settle(0.5);
    if (auto navigation = driver_.navigationController()) navigation->popToRootViewControllerAnimated(false);
    driver_.settle(1);
}

void Tour::visitorApplyStep() {
    step("seeker-visitor-apply-login", [&] {
        if (!selectTab(1) || !openPositionWithActions()) return false;
        auto main = driver_.findByAccessibilityLabel("mainBtn", true);
        if (!main || !driver_.tap(main)) return false;
        driver_.settle(1.5);
        return topScreenClassName() == "KQLoginViewController";
    });
    if (auto navigation = driver_.navigationController()) navigation->popToRootViewControllerAnimated(false);
    driver_.settle(1);
}

}  // namespace kqx::app
