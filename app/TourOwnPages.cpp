// The tour's walk through the signed-in seeker's own pages and the company visitor's settings.
// Each group of steps has a function of its own below.
#include "app/Tour.h"

#include "Classes/Foundation/ChooseCityViewController.h"
#include "Classes/Foundation/KQAdviseController.h"
#include "Classes/Foundation/KQBindingPhoneViewController.h"
#include "Classes/Foundation/KQChooseLocationViewController.h"
#include "Classes/Foundation/KQHelpViewController.h"
#include "Classes/Foundation/KQLoginOutController.h"
#include "Classes/Foundation/KQPersonalCentre.h"
#include "Classes/Foundation/KQScanViewController.h"
#include "Classes/Foundation/KQShowLocationViewController.h"
#include "Classes/Kit/widgets/ShareHelper.h"
#include "platform/base/Clock.h"
#include "platform/kits/Share.h"
#include "platform/kits/ShareSheetView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

namespace kqx::app {

void Tour::seekerOwnPages() {
    settingsSteps();
    aboutHelpAndAdsSteps();
    mapAndCitySteps();
    scanAndShareSteps();
    searchResultsSteps();
    searchTabSteps();
    searchFormSteps();
    seekerHomeSteps();
    positionPagesSteps();
    positionActionsSteps();
    companyPagesSteps();
    favouritesSteps();
    resumeEduWorkSteps();
    personalInformationSteps();
    resumeIntentSteps();
    resumeOverviewSteps();
    resumeStateSteps();
    publicServiceSteps();
    publicServiceScreensSteps();
    publicServiceSearchSteps();
    communityStatusSteps();
    communityFeedSteps();
    communityMessageSteps();
    communityFollowSteps();
    seekerCentreSteps();
    seekerRewardsSteps();
    // Later segments go here, before the sign-out that ends the walk.
    signOutStep();
}

bool Tour::pushOnMeTab(const std::shared_ptr<ui::ViewController>& screen) {
    return pushOnTab(4, screen);
}

bool Tour::pushOnTab(size_t index, const std::shared_ptr<ui::ViewController>& screen) {
    if (!screen || !selectTab(index)) return false;
    auto navigation = driver_.navigationController();
    if (!navigation) return false;
    navigation->pushViewController(screen, true);
    driver_.settle(1);
    return topScreenClassName() == screen->className();
}

// ---------------------------------------------------------------------------------------------
// Settings, the own QR code page and binding a phone or an e-mail address.

namespace {

std::shared_ptr<KQLoginOutController> settingsPage() {
    auto board = ui::Storyboard::storyboardWithName(KQLoginOutController::kStoryboard);
    return std::dynamic_pointer_cast<KQLoginOutController>(
        board ? board->instantiateViewControllerWithIdentifier(KQLoginOutController::kScene) : nullptr);
}

}  // namespace

void Tour::settingsSteps() {
    std::weak_ptr<KQLoginOutController> settings;
    step("settings", [&] {
        auto page = settingsPage();
        settings = page;
        return pushOnMeTab(page) && driver_.hasText("清除缓存");
    });
    step("settings-qr-code", [&] {
        auto page = settings.lock();
        if (!page || !driver_.selectRow(page->tableView(), 0, 0)) return false;
        const bool shown = waitFor([&] { return topScreenClassName() == "WebViewController"; });
        // The picture comes from the sandbox's QR page.
        const bool drawn = waitFor([&] {
            auto views = driver_.findAllByClassName("WebView", true);
            auto web = views.empty() ? nullptr : std::dynamic_pointer_cast<ui::WebView>(views.front());
            return web && !web->isLoading() && web->pageView();
        });
        driver_.settle(1.5);
        return shown && drawn && driver_.hasText("我的二维码");
    });
    step("settings-bind-phone-counting-down", [&] {
        auto page = settings.lock();
        if (!page || !driver_.tapBack()) return false;
        driver_.settle(1);
        if (!driver_.selectRow(page->tableView(), 1, 1)) return false;
        driver_.settle(1);
        auto field = [&](const char* outlet, const char* text) {
            auto view = driver_.findByAccessibilityLabel(outlet);
            return view && driver_.tap(view) && driver_.typeText(text);
        };
        if (!field("pwd", kSeekerPassword) || !field("bindPhone", "13700137000")) return false;
        auto button =
            std::dynamic_pointer_cast<ui::Button>(driver_.findByAccessibilityLabel("getSecutityCode"));
        if (!button || !driver_.tap(button)) return false;
        auto title = [&] { return button->currentTitle().value_or(""); };
        if (!waitFor([&] { return title() == "59秒后重新发送"; })) return false;
        // A few seconds on, so the picture shows the count going down.
        for (int second = 0; second < 3; ++second) base::Clock::advance(1);
        const bool counting = waitFor([&] { return title() == "56秒后重新发送"; });
        // The keyboard put away by a tap on the form's background, which ends its editing.
        auto form = topScreen<KQBindingPhoneViewController>();
        if (!form || !driver_.tapBlank(form->tableView())) return why("nothing beside the fields took a tap");
        driver_.settle(1.5);
        return counting && !form->bindPhone()->isFirstResponder();
    });
    // The later segments start from the "me" page again.
    if (auto navigation = driver_.navigationController()) navigation->popToRootViewControllerAnimated(false);
    driver_.settle(1);
}

// ---------------------------------------------------------------------------------------------
// About, usage help, feedback and the ad banner.

void Tour::aboutHelpAndAdsSteps() {
    auto backToMe = [&] {
        if (auto navigation = driver_.navigationController())
            navigation->popToRootViewControllerAnimated(false);
        driver_.settle(0.5);
    };
    // The personal centre's service row of that index tapped, its screen pushed.
    auto fromCentre = [&](int row, const char* screen) {
        if (!selectTab(4)) return false;
        backToMe();
        auto navigation = driver_.navigationController();
        auto centre = std::dynamic_pointer_cast<KQPersonalCentre>(navigation ? navigation->topViewController() : nullptr);
        if (!centre || !driver_.selectRow(centre->tableView(), KQPersonalCentre::kServiceSection, row)) return false;
        driver_.settle(1);
        return topScreenClassName() == screen || why(std::string("not on ") + screen);
    };
    step("about", [&] { return fromCentre(5, "KQAboutController") && driver_.hasText("宽桥轩 v2.3.0 (230)"); });
    std::shared_ptr<KQHelpViewController> help;
    step("help", [&] {
        if (!fromCentre(1, "KQHelpViewController")) return false;
        help = std::dynamic_pointer_cast<KQHelpViewController>(driver_.navigationController()->topViewController());
        const bool listed = help && waitFor([&] { return !help->data().empty(); });
        driver_.settle(1);
        return listed;
    });
    step("help-page", [&] {
        if (!help || help->data().empty() || !driver_.selectRow(help->tableView(), 0, 1)) return false;
        const std::string title = help->data()[1].KeyName.value_or("");
        const bool loaded = waitFor([&] {
            auto navigation = driver_.navigationController();
            return navigation && navigation->topViewController()->title() == title;
        });
        driver_.settle(1);
        return loaded;
    });
    help.reset();
    step("feedback", [&] {
        if (!fromCentre(2, "KQAdviseController")) return false;
        auto advise = driver_.findByAccessibilityLabel("advise");
        auto contact = driver_.findByAccessibilityLabel("contact");
        if (!advise || !contact || !driver_.tap(advise)) return false;
        driver_.typeText("希望职位搜索能按珠宝品类筛选，比如黄金、翡翠和钻石。");
        driver_.tap(contact);
        driver_.typeText("13800138000");
        driver_.settle(0.5);
        return true;
    });
    step("feedback-sent", [&] {
        auto commit = driver_.findByAccessibilityLabel("commit");
        if (!commit || !driver_.tap(commit)) return false;
        return waitFor([&] { return driver_.hasText(KQAdviseController::kThanksText); });
    });
    // The form thanks, then goes back to the "me" page.
    driver_.settle(KQAdviseController::kThanksDuration + 0.5);
    backToMe();
}

// ---------------------------------------------------------------------------------------------
// A company on the map, the place chooser and the city chooser.

void Tour::mapAndCitySteps() {
    // The demo company's address as the backend stores it (BD-09), in the jewellery district.
    constexpr KQLocationConverter::Coordinate kCompanyAt{22.550655, 114.133697};
    constexpr const char* kCompanyName = "深圳金辉珠宝有限公司";
    constexpr const char* kCompanyAddress = "深圳市罗湖区水贝珠宝产业园B座";
    auto popToMe = [&] {
        if (auto navigation = driver_.navigationController())
            navigation->popToRootViewControllerAnimated(false);
        // Past the HUD clean-up that follows a pop.
        driver_.settle(1.5);
    };

    // The button the home and search tabs hand the chooser; it outlives the chooser's picture.
    auto cityButton = std::make_shared<ui::Button>();
    step("city-chooser", [&] {
        auto chooser = std::make_shared<ChooseCityViewController>();
        chooser->setCityBtn(cityButton);
        if (!pushOnMeTab(chooser)) return false;
        // The first opening asks for locating; the located city then heads the list.
        const bool located = waitFor([&] {
            driver_.settle(0.2);
            return !chooser->cityKeys().empty() &&
                   chooser->cityKeys().front() == ChooseCityViewController::kNowCityKey;
        });
        return located && driver_.hasText("深圳") && driver_.hasText(ChooseCityViewController::kNowCityKey);
    });
    popToMe();

    step("company-on-map", [&] {
        auto screen = std::make_shared<KQShowLocationViewController>();
        screen->setPointTitle(kCompanyName);
        screen->setText(kCompanyAddress);
        screen->setUserCoordinate(kCompanyAt);
        if (!pushOnMeTab(screen)) return false;
        const bool found = waitFor([&] {
            driver_.settle(0.2);
            return screen->userPlacemark().has_value();
        });
        return found && screen->mapView()->annotations().size() == 1 && driver_.hasText(kCompanyName) &&
               driver_.hasText(kCompanyAddress);
    });
    popToMe();

    step("place-chooser-search", [&] {
        auto chooser = std::make_shared<KQChooseLocationViewController>();
        chooser->setUserCoordinate(kCompanyAt);
        chooser->setRootAddress("广东省深圳市");
        if (!pushOnMeTab(chooser)) return false;
        auto field = chooser->address();
        if (!field || !driver_.tap(field)) return false;
        driver_.clearText();
        driver_.typeText("深圳\n");
        const bool answered = waitFor([&] {
            driver_.settle(0.2);
            return !chooser->mapItems().empty() && !chooser->isMoveMap();
        });
        driver_.settle(1);
        // The search put the keyboard away, so that the rows show under the map.
        return answered && !field->isFirstResponder() &&
               chooser->mapView()->annotations().size() == chooser->mapItems().size() &&
               driver_.hasText("科技园");
    });
    popToMe();
}

// ---------------------------------------------------------------------------------------------
// The QR scan screen and the share sheet.

void Tour::scanAndShareSteps() {
    // The camera sees the desk of its fixture picture: no code, so the screen stays and scans.
    step("scan-screen", [&] {
        auto scan = std::make_shared<KQScanViewController>();
        if (!pushOnMeTab(scan)) return false;
        driver_.settle(1);
        return scan->isScanning() && driver_.hasText(KQScanViewController::kHint) && scan->btnPhoto() &&
               driver_.isVisible(*scan->btnPhoto());
    });
    // The "me" page shares the app: the backend's texts, then the sheet over the page.
    step("share-sheet", [&] {
        driver_.tapBack();
        driver_.settle(1);
        auto navigation = driver_.navigationController();
        if (!navigation || navigation->viewControllers().size() != 1) return false;
        ShareHelper::shareAppWithViewController(navigation->topViewController());
        const bool shown = waitFor([] { return kits::Share::shared().presentedSheetView() != nullptr; });
        driver_.settle(1);
        return shown && driver_.hasText(kits::ShareSheetView::kTitle) && driver_.hasText("微信朋友圈");
    });
    driver_.tapText(kits::ShareSheetView::kCancelTitle);
    driver_.settle(0.5);
}

// ---------------------------------------------------------------------------------------------
// The sign-out from settings: the last step of the walk.

void Tour::signOutStep() {
    step("signed-out-from-settings", [&] {
        if (!pushOnMeTab(settingsPage())) return false;
        auto signOut = driver_.findByAccessibilityLabel("loginOut");
        if (!signOut || !driver_.tap(signOut)) return false;
        driver_.settle(1);
        if (!driver_.hasText("是否要退出登录？") || !driver_.pressAlertButton("退出")) return false;
        driver_.settle(1.5);
        return rootClassName() == "KQCustormNavigationController" &&
               topScreenClassName() == "KQEntranceViewController";
    });
}

// ---------------------------------------------------------------------------------------------
// The company visitor's settings.

void Tour::companyVisitorSettings() {
    step("company-visitor-settings", [&] {
        // The company's own option shows as its third section.
        return pushOnMeTab(settingsPage()) && driver_.findByAccessibilityLabel("pushSwitch", true) != nullptr;
    });
    if (auto navigation = driver_.navigationController()) navigation->popToRootViewControllerAnimated(false);
    driver_.settle(1);
}

}  // namespace kqx::app
