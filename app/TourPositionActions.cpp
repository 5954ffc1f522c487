// The tour's steps on a position's actions: the signed-in seeker's contact menu and share sheet,
// and the seeker visitor's apply, which asks for a login.
#include <memory>
#include <string>

#include "Classes/Foundation/KQAllowGuestAccess.h"
#include "Classes/Foundation/KQPositionDetailsModel.h"
#include "Classes/Foundation/KQShowsPosition.h"
#include "Classes/Jobs/KQPositionActions.h"
#include "app/Tour.h"
#include "platform/kits/Share.h"
#include "platform/kits/ShareSheetView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace kqx::app {

namespace {

// A position of the demo world and its company.
constexpr const char* kPositionId = "810001";

// Stands in for the position tab until the details container hosts the bar: the demo world's
// position with the bar at the bottom.
class PositionActionsHost : public ui::ViewController, public KQAllowGuestAccess {
  public:
    std::string className() const override { return "PositionActionsHost"; }
    void viewDidLoad() override {
        view()->setBackgroundColor(ui::Color::white());
        setTitle("职位详情");
        auto model = std::make_shared<KQPositionDetailsModel>();
        model->ID = kPositionId;
        model->CompanyId = "561207";
        model->CompanyName = "深圳金辉珠宝有限公司";
        model->PostName = "微镶工";
        model->Payroll = "18-23元/小时";
        model->Tel = "0755-82345678";
        actions_ = std::make_shared<KQPositionActions>(*this, model);
        actions_->addBottomBarTo(*view());
    }

  private:
    std::shared_ptr<KQPositionActions> actions_;
};

}  // namespace

// Opens the position as a list does (the details container by its storyboard name) on the
// selected tab and waits for its bottom bar; a container without the bar yet gives way to the
// stand-in.
bool Tour::openPositionWithActions() {
    auto navigation = driver_.navigationController();
    if (!navigation) return false;
    auto board = ui::Storyboard::storyboardWithName(KQShowsPosition::kStoryboard);
    auto screen = board ? board->instantiateInitialViewController() : nullptr;
    if (auto* position = dynamic_cast<KQShowsPosition*>(screen.get())) {
        position->setPositionManagementId(kPositionId);
        position->setIsAdd("1");
        navigation->pushViewController(screen, true);
        driver_.settle(1);
        if (waitFor([&] { return driver_.findByAccessibilityLabel("mainBtn", true) != nullptr; }, 5)) {
            driver_.settle(1);
            return true;
        }
        navigation->popViewControllerAnimated(false);
        driver_.settle(0.5);
    }
    navigation->pushViewController(std::make_shared<PositionActionsHost>(), true);
    driver_.settle(1);
    return driver_.findByAccessibilityLabel("mainBtn", true) != nullptr;
}

void Tour::positionActionsSteps() {
    step("position-contact-menu", [&] {
        if (!selectTab(0) || !openPositionWithActions()) return false;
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
        if (!selectTab(0) || !openPositionWithActions()) return false;
        auto main = driver_.findByAccessibilityLabel("mainBtn", true);
        if (!main || !driver_.tap(main)) return false;
        driver_.settle(1.5);
        return topScreenClassName() == "KQLoginViewController";
    });
    if (auto navigation = driver_.navigationController()) navigation->popToRootViewControllerAnimated(false);
    driver_.settle(1);
}

}  // namespace kqx::app
