// The tour's walk through the signed-in seeker's resume overview, opened from the home tab's
// tile: the overview with its blocks, the photo sheet, a portrait taken with the camera and
// uploaded, and the own resume preview, pushed on the "me" tab as the personal centre's segue
// will.
#include "app/Tour.h"

#include "Classes/Kit/categories/UIImageView+KQLoadeRemoteImage.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/widgets/KQPhotoChooser.h"
#include "Classes/Resume/KQResumeEditController.h"
#include "Classes/Resume/KQResumeHeadView.h"
#include "Classes/Resume/KQScanResumeController.h"
#include "platform/device/ImagePickerController.h"
#include "platform/net/HttpEngine.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"

namespace kqx::app {

void Tour::resumeOverviewSteps() {
    std::weak_ptr<KQResumeEditController> overview;
    auto idle = [] { return net::HttpEngine::shared().transfersUnderWay() == 0; };

    step("resume-overview", [&] {
        if (!selectTab(0)) return false;
        auto navigation = driver_.navigationController();
        if (auto table = std::dynamic_pointer_cast<ui::TableView>(driver_.findByClassName("TableView", true)))
            table->setContentOffset({0, 0});
        driver_.settle(0.5);
        auto tile = driver_.findByAccessibilityLabel("resumeEdit", true);
        if (!tile || !driver_.tap(tile)) return false;
        driver_.settle(1);
        auto page = std::dynamic_pointer_cast<KQResumeEditController>(navigation->topViewController());
        overview = page;
        return page && waitFor([&] { return idle() && page->model() && !page->viewArr().empty(); }) &&
               (driver_.settle(1), true);
    });
    step("resume-photo-sheet", [&] {
        auto page = overview.lock();
        if (!page || !driver_.tap(page->headImageView())) return false;
        driver_.settle(1);
        return page->photoChooser() && page->photoChooser()->coverView() &&
               driver_.findByAccessibilityLabel("takePhoto", true) != nullptr;
    });
    step("resume-portrait-uploaded", [&] {
        auto page = overview.lock();
        auto before = KQAccountTool::account();
        const auto old = before ? before->HeadPortraitPath : std::nullopt;
        auto take = driver_.findByAccessibilityLabel("takePhoto", true);
        if (!page || !take || !driver_.tap(take)) return false;
        // The camera's screen comes with its own animation and device start: wait for its shutter.
        if (!waitFor([&] {
                driver_.settle(0.1);
                return driver_.hasText(device::ImagePickerController::kShutterTitle);
            }))
            return why("the camera's shutter never showed");
        if (!driver_.tapText(device::ImagePickerController::kShutterTitle)) return why("the shutter took no tap");
        // The "me" tab's centre refreshes the account meanwhile: the upload's own answer is what
        // puts the picture on the overview.
        const bool stored = waitFor([&] {
            auto account = KQAccountTool::account();
            return idle() && account && account->HeadPortraitPath && account->HeadPortraitPath != old &&
                   page->headImageView()->image();
        });
        driver_.settle(0.5);
        if (!stored) return why("no new portrait address was stored");
        if (!page->headImageView()->image()) return why("the overview shows no portrait");
        return !page->presentedViewController() || why("the camera's screen stayed");
    });
    auto backToRoot = [&] {
        if (auto navigation = driver_.navigationController()) navigation->popToRootViewControllerAnimated(false);
        driver_.settle(1);
    };
    backToRoot();

    step("resume-preview", [&] {
        auto board = ui::Storyboard::storyboardWithName(KQScanResumeController::kStoryboard);
        auto preview = std::dynamic_pointer_cast<KQScanResumeController>(
            board ? board->instantiateViewControllerWithIdentifier(KQScanResumeController::kScene) : nullptr);
        if (!pushOnMeTab(preview) || !waitFor([&] { return idle() && preview->contentView(); })) return false;
        // The portrait uploaded above comes back as the resume's picture, in place of the
        // default one.
        auto head = std::dynamic_pointer_cast<KQResumeHeadView>(preview->contentView()->subviews().front());
        if (!head || !picturesArrived()) return why("the resume's portrait did not come");
        driver_.settle(1);
        auto shown = head->headBtn()->imageForState(ui::ControlStateNormal);
        return (shown && shown != KQLoadeRemoteImage::defaultPortrait()) ||
               why("the resume shows the default portrait");
    });
    step("resume-preview-scrolled", [&] {
        auto preview = std::dynamic_pointer_cast<KQScanResumeController>(driver_.navigationController()->topViewController());
        auto scroll = preview ? preview->scrollView() : nullptr;
        if (!scroll) return false;
        driver_.scroll(scroll, 500);
        driver_.settle(1);
        return scroll->contentOffset().y > 100;
    });
    backToRoot();
    // The overview's own "预览": the resume as companies read it, without their action bar.
    step("resume-details-own-preview", [&] {
        if (!selectTab(0)) return false;
        auto tile = driver_.findByAccessibilityLabel("resumeEdit", true);
        if (!tile || !driver_.tap(tile)) return false;
        driver_.settle(1);
        auto navigation = driver_.navigationController();
        auto page = std::dynamic_pointer_cast<KQResumeEditController>(navigation->topViewController());
        auto item = page ? page->navigationItem().rightBarButtonItem() : nullptr;
        if (!item || !waitFor(idle)) return why("the overview offers no preview");
        item->press();
        driver_.settle(1);
        auto details = navigation->topViewController();
        if (!details || details == page || details->title() != "简历预览")
            return why("the preview did not open");
        waitFor(idle);
        driver_.settle(1);
        return !driver_.findByClassName("KQResumeDetailsBottomView", true) ||
               why("the preview shows the action bar");
    });
    backToRoot();
}

}  // namespace kqx::app
