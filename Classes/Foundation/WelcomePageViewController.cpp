/*
 * Builds the guide's pages in code, watches the scroll offset and hands the window over to the
 * next screen after a long enough pull. loadView makes the scroll view, and viewDidLoad then sets
 * this controller as its delegate and adds the pages. Scroll events lead to endGuide, which
 * presents the next screen, dismisses it without animation and makes it the window's root.
 */
#include "Classes/Foundation/WelcomePageViewController.h"

#include "Classes/Foundation/KQCustormNavigationController.h"
#include "Classes/Foundation/KQCustormTabBarController.h"
#include "Classes/Foundation/KQEntranceViewController.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/models/KQChatService.h"
#include "platform/base/Bundle.h"
#include "platform/base/UserDefaults.h"
#include "platform/kits/Analytics.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

void WelcomePageViewController::loadView() {
    auto root = std::make_shared<ui::View>(ui::Screen::main().bounds());
    root->setBackgroundColor(ui::Color::white());
    auto scroll = std::make_shared<ui::ScrollView>(root->bounds());
    scroll->setPagingEnabled(true);
    scroll->showsHorizontalScrollIndicator = false;
    scroll->showsVerticalScrollIndicator = false;
    scroll->setAccessibilityLabel("scrollView");
    root->addSubview(scroll);
    // The view tree owns the scroll view; only a weak reference is kept here, so scrollView() can
    // be null and its users check it.
    scrollView_ = scroll;
    setView(root);
}

void WelcomePageViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    if (auto scroll = scrollView()) {
        // shared_from_this gives the base type, hence the cast before the conversion to a
        // delegate. A weak reference avoids a cycle from controller to view to scroll view and
        // back.
        scroll->setDelegate(std::weak_ptr<ui::ScrollViewDelegate>(
            std::static_pointer_cast<WelcomePageViewController>(shared_from_this())));
    }
    initGuide();
}

void WelcomePageViewController::initGuide() {
    auto scroll = scrollView();
    if (!scroll) return;
    const auto bounds = ui::Screen::main().bounds();
    const double w = bounds.size.width;
    const double h = bounds.size.height;
    // On a screen 320 wide the content is 1280 wide, and the page at index 2 starts at 640.
    scroll->setContentSize({kPageCount * w, h});
    for (int page = 0; page < kPageCount; ++page) {
        auto imageView = std::make_shared<ui::ImageView>(ui::Rect::make(page * w, 0, w, h));
        // File names count from 1, so page 0 shows "welcome1". If a file is missing, its image
        // view stays empty but keeps its place, and the end position does not move.
        const std::string name = "welcome" + std::to_string(page + 1);
        // By path, not through the named-image cache: each page is shown once.
        if (auto path = base::Bundle::main().pathForResource(name, "jpg")) {
            imageView->setImage(ui::Image::withContentsOfFile(*path));
        }
        imageView->setAccessibilityLabel(name);
        scroll->addSubview(imageView);
    }
}

void WelcomePageViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    kits::Analytics::shared().beginLogPageView(kPageName);
}

void WelcomePageViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    kits::Analytics::shared().endLogPageView(kPageName);
}

void WelcomePageViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    const double w = ui::Screen::main().bounds().size.width;
    // The last page rests at three widths: at 320 wide that is 960, and the guide ends only beyond
    // 1010. Merely reaching the last page does not end it.
    if (scrollView.contentOffset().x > (kPageCount - 1) * w + kPullPastEnd) endGuide();
}

void WelcomePageViewController::endGuide() {
    // Scroll events keep coming while the finger is down: the guide ends on the first.
    if (guideEnded_) return;
    guideEnded_ = true;
    base::UserDefaults::standard().setBool(true, "notFirstLaunch");
    std::shared_ptr<ui::ViewController> next;
    // Read once, so that the choice of screen and the messaging connection below rest on the same
    // answer.
    auto stored = KQAccountTool::account();
    if (stored) {
        next = std::make_shared<KQCustormTabBarController>();
    } else {
        next = KQCustormNavigationController::withRootViewController(
            std::make_shared<KQEntranceViewController>());
    }
    next->modalTransitionStyle = ui::ModalTransitionStyle::FlipHorizontal;
    // The completions hold the guide weakly, so they do not keep it alive, but hold next strongly,
    // since it must survive the dismissal to become the root.
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    presentViewController(next, true, [weak, next] {
        auto self = weak.lock();
        ui::Window* window = self && self->isViewLoaded() ? self->view()->window() : nullptr;
        // If another root was set while the flip ran, that one stays and nothing is dismissed.
        if (!window || window->rootViewController() != self) return;
        // The guide is over for good: what it led to becomes the root. Left presented over
        // the guide, it would stay on top of every later root (the tab bar after a sign-in).
        self->dismissViewControllerAnimated(false, [weak, next] {
            auto guide = weak.lock();
            ui::Window* shown = guide && guide->isViewLoaded() ? guide->view()->window() : nullptr;
            // Checked again because the root may also have changed between the dismissal's start
            // and its completion.
            if (shown && shown->rootViewController() == guide) shown->setRootViewController(next);
        });
    });
    // Connecting comes after the presentation has been requested, and only when an account was
    // stored; the entrance screen starts without a messaging connection from here.
    if (stored) KQChatService::connect(*stored);
}
