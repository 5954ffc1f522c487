#include "app/Tour.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <vector>

#include "Classes/Community/KQNavTagsCollectionViewController.h"
#include "Classes/Community/KQStatuesTableViewController.h"
#include "Classes/Community/KQStatusList.h"
#include "Classes/Company/KQCompanyHomePage.h"
#include "Classes/Foundation/AnnouncementViewController.h"
#include "Classes/Foundation/AppDelegate.h"
#include "Classes/Foundation/KQCustormTabBarController.h"
#include "Classes/Foundation/KQPersonalCentre.h"
#include "Classes/Foundation/WelcomePageViewController.h"
#include "Classes/Jobs/KQPersonalHomePage.h"
#include "Classes/Jobs/KQPositionChat.h"
#include "Classes/Jobs/KQSearchPositionViewController.h"
#include "Classes/Kit/lists/KQPagedList.h"
#include "Classes/Kit/widgets/KQHomeCarousel.h"
#include "Classes/Messaging/ConversationListViewController.h"
#include "Classes/Messaging/KQChatViewController.h"
#include "app/AppLaunch.h"
#include "im/client/VXMessagingTypes.h"
#include "im/kit/conversation/VXConversationViewController.h"
#include "im/kit/core/VXConversationCell.h"
#include "platform/base/Clock.h"
#include "platform/base/Queue.h"
#include "platform/base/RunLoop.h"
#include "platform/base/TerminationSignals.h"
#include "platform/net/HttpEngine.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Render.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

namespace kqx::app {

namespace {

const char* const kTabNames[] = {"home", "search", "chat", "feed", "me"};
// Long enough for the tab bar's fade between tabs (and short of the tab bar's one-second timers,
// with the half second each step settles before its picture).
constexpr double kTabFade = 0.3;

std::string twoDigits(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

// The carousel's first page has its picture.
bool bannerShows(const std::shared_ptr<KQHomeCarousel>& carousel) {
    auto first = carousel ? carousel->pageButton(0) : nullptr;
    return first && first->imageForState(ui::ControlStateNormal) != nullptr;
}

}  // namespace

Tour::Tour(std::string folder, std::ostream& out) : folder_(std::move(folder)), out_(out) {}

int Tour::run() {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    // The app's sandboxes live beside the pictures but out of their way, one per launch.
    homes_ = (std::filesystem::path(folder_) / ".homes").string();
    std::filesystem::remove_all(homes_, ec);
    // Fades, HUDs and timers follow the test clock, so each picture shows a settled screen.
    // Dates stay the real wall clock's (the machine's, or the demo's hour that the sandbox and the
    // company's own client share): they stamp what they keep with it, and a test clock stepped
    // ahead would show times that never agree with theirs.
    base::Clock::useManualTimersOnRealWall();
    base::RunLoop::main();

    freshLaunch("first-launch");
    walkWelcomePages();
    visitorLoginAndTabs("seeker", "我要找工作");
    seekerVisitorHome();
    visitorApplyStep();
    visitorStatusMenuStep();
    visitorFeedSteps();
    seekerVisitorCentreStep();

    freshLaunch("fresh-launch-company");
    walkWelcomePages();
    visitorLoginAndTabs("company", "我要找人才");
    companyVisitorSettings();
    companyVisitorSearchTab();
    companyVisitorCentre();

    // Before the password login, whose account the walk ends with.
    seekerRegistrationSteps();
    closeAnnouncement("registered-seeker");

    freshLaunch("fresh-launch-password");
    walkWelcomePages();
    passwordLogin();
    chatContactsMatchedStep();
    seekerMessagesSynced();
    conversationCellsSteps();
    conversationInputSteps();
    conversationListSteps();
    seekerChatSteps();
    seekerChatMediaSteps();
    customerServiceSteps();
    voiceCallSteps();
    chatTabSteps();
    chatConversationScreensSteps();
    chatFriendsSteps();
    chatRoomsSteps();
    chatGroupsSteps();
    webPagesSteps();
    seekerOwnPages();

    // The demo company after the seeker's sign-out: its positions and the posting form.
    companyPositionsSteps();
    companyCentreSteps();
    companyProfileSteps();
    companyTalentSteps();
    companyInvitationSteps();
    companyResumeSearchSteps();
    companyResumeResultsSteps();
    companyCollectedResumesSteps();
    companyResumeManagementSteps();

    app_.reset();
    ui::Application::shared().setDelegate(nullptr);
    std::filesystem::remove_all(homes_, ec);
    if (base::TerminationSignals::received() != 0) {
        out_ << "tour: ended by a signal after " << steps_ << " steps, " << failures_ << " failed, pictures in "
             << folder_ << std::endl;
        return 1;
    }
    out_ << "tour: " << steps_ << " steps, " << failures_ << " failed, pictures in " << folder_ << std::endl;
    return failures_ == 0 ? 0 : 1;
}

void Tour::freshLaunch(const std::string& name) {
    const auto home = (std::filesystem::path(homes_) / ("launch-" + std::to_string(++launches_))).string();
    step(name, [&] {
        app_ = launchApp(home);
        return rootClassName() == "WelcomePageViewController";
    });
}

void Tour::walkWelcomePages() {
    auto welcome = [] {
        auto* window = ui::testing::Driver::keyWindow();
        auto root = window ? window->rootViewController() : nullptr;
        return std::dynamic_pointer_cast<WelcomePageViewController>(root);
    };
    const double w = ui::Screen::main().bounds().size.width;
    for (int page = 2; page <= WelcomePageViewController::kPageCount; ++page) {
        step("welcome-page-" + std::to_string(page), [&] {
            auto screen = welcome();
            if (!screen) return false;
            auto scroll = screen->scrollView();
            driver_.swipe(scroll, ui::testing::Direction::Left);
            driver_.settle(1);
            if (scroll->contentOffset().x < (page - 1) * w - 1) {
                // A drag too short to turn the page: lay the page on as a finished flick would.
                scroll->setContentOffset({(page - 1) * w, 0}, true);
                driver_.settle(1);
            }
            return scroll->contentOffset().x >= (page - 1) * w - 1;
        });
    }
    step("entrance", [&] {
        auto screen = welcome();
        if (!screen) return false;
        auto scroll = screen->scrollView();
        // Pulling the last page on: the first scroll event beyond its end finishes the guide.
        for (int pull = 0; pull < 3 && !screen->guideEnded(); ++pull) {
            driver_.swipe(scroll, ui::testing::Direction::Left);
        }
        if (!screen->guideEnded()) {
            scroll->setContentOffset({(WelcomePageViewController::kPageCount - 1) * w + 60, 0});
        }
        driver_.settle(1.5);
        return topScreenClassName() == "KQEntranceViewController";
    });
}

void Tour::visitorLoginAndTabs(const std::string& role, const std::string& button) {
    step(role + "-visitor-login", [&] {
        if (!driver_.tapText(button)) return false;
        return tabBarLoaded();
    });
    closeAnnouncement(role);
    tabSteps(role + "-tab-");
}

bool Tour::tabBarLoaded() {
    if (!waitFor([&] { return rootClassName() == "KQCustormTabBarController"; })) return why("no tab bar");
    const bool loaded = waitWithClockStill([&] { return tabLoaded(); });
    // Short of the announcement's delay, with the picture's own settling: it comes in its own step.
    driver_.settle(kTabFade);
    return loaded || why("the home tab did not load");
}

void Tour::tabSteps(const std::string& prefix) {
    for (size_t tab = 0; tab < std::size(kTabNames); ++tab) {
        step(prefix + kTabNames[tab], [&] {
            // A tab asks for its content when it is first shown: its picture waits for the answers.
            // The clock stands meanwhile, past the tab's fade: a second after a login's chat tab
            // first shows, its address-book matching is pushed over it.
            return selectTab(tab, kTabFade) &&
                   (waitWithClockStill([&] { return tabLoaded(); }) ||
                    why(std::string("the ") + kTabNames[tab] + " tab did not load"));
        });
    }
}

void Tour::closeAnnouncement(const std::string& role) {
    auto tabBar = [] {
        auto* window = ui::testing::Driver::keyWindow();
        return std::dynamic_pointer_cast<KQCustormTabBarController>(window ? window->rootViewController()
                                                                           : nullptr);
    };
    step(role + "-announcement", [&] {
        auto tabs = tabBar();
        if (!tabs) return false;
        // The home announcement comes a second after the tab bar, when the backend has one; its
        // picture shows it over the tabs, the confirm button labelled.
        waitFor([&] { return tabs->announcement() != nullptr; });
        auto announcement = tabs->announcement();
        if (!announcement) return true;
        auto button = announcement->btn();
        return button && button->currentTitle().value_or("") == AnnouncementViewController::kConfirmTitle;
    });
    step(role + "-announcement-read", [&] {
        auto tabs = tabBar();
        if (!tabs) return false;
        if (auto announcement = tabs->announcement()) {
            if (auto button = announcement->btn()) driver_.tap(button);
            driver_.settle(1);
        }
        return tabs->announcement() == nullptr;
    });
}

void Tour::passwordLogin(const std::string& role, const std::string& login, const std::string& password) {
    // The seeker's steps keep their plain names; another role's carry its name first.
    const std::string prefix = role == "seeker" ? "" : role + "-";
    step(prefix + "login-screen", [&] {
        if (!driver_.tapText("登录")) return false;
        driver_.settle(1);
        return topScreenClassName() == "KQLoginViewController";
    });
    step(prefix + "login-typed", [&] {
        auto account = driver_.findByAccessibilityLabel("account");
        auto passwordField = driver_.findByAccessibilityLabel("passwd");
        if (!account || !passwordField) return false;
        driver_.tap(account);
        driver_.typeText(login);
        driver_.tap(passwordField);
        driver_.typeText(password);
        driver_.settle(0.5);
        return true;
    });
    step(role + "-signed-in", [&] {
        auto login = driver_.findByAccessibilityLabel("login");
        if (!login || !driver_.tap(login)) return false;
        return tabBarLoaded();
    });
    closeAnnouncement(role);
    tabSteps(prefix + "signed-in-tab-");
}

bool Tour::tabLoaded() const {
    auto* window = ui::testing::Driver::keyWindow();
    auto navigation = driver_.navigationController();
    if (!window || !navigation || navigation->viewControllers().empty()) return false;
    // Rows and tiles are made as the window is laid out, and with them the loads of their pictures.
    window->layoutIfNeeded();
    if (!networkIdle() || ui::ImageLoader::shared().runningLoads() != 0) return false;
    // The tab's own page, nothing pushed over it.
    const auto root = navigation->viewControllers().front();
    if (navigation->topViewController() != root) return false;
    if (auto home = std::dynamic_pointer_cast<KQPersonalHomePage>(root))
        return bannerShows(home->carousel()) && home->hotArr() && !home->recommendJobArr().empty();
    if (auto home = std::dynamic_pointer_cast<KQCompanyHomePage>(root))
        return bannerShows(home->carousel()) && !home->hotArr().empty() && !home->popularArr().empty();
    if (auto search = std::dynamic_pointer_cast<KQSearchPositionViewController>(root))
        return search->data().has_value();
    // Right after the login the chat's names are still on their way from the contacts service: a
    // row shows its name when its look-up lands.
    if (std::dynamic_pointer_cast<KQChatViewController>(root)) return chatRowsNamed();
    if (auto feed = std::dynamic_pointer_cast<KQStatuesTableViewController>(root)) {
        const auto& tags = feed->navTagsCollectionViewController();
        return tags && !tags->data.empty() && feed->statuses().numberOfRows() > 0 &&
               !feed->pages().loadingFirstPage();
    }
    if (auto centre = std::dynamic_pointer_cast<KQPersonalCentre>(root)) {
        auto count = centre->countLabel("interviewN");
        return count && !count->text().empty();
    }
    return true;
}

bool Tour::picturesArrived() {
    // Work on its way to a picture passes through three places: the global queue (a look-up of
    // a portrait's address, an upload's parts), the network, and then the main queue, where an
    // answer waits from the moment its transfer ends until it is delivered. Read in that order,
    // nothing in the first two means nothing that has not reached the main queue; what waits
    // there then lands (its rows made and laid out, their pictures asked for), and only when
    // that started nothing new is nothing on its way.
    auto quiet = [] { return base::globalQueue().tasksUnderWay() == 0 && networkIdle(); };
    return waitFor([&quiet] {
        const bool before = quiet();
        base::RunLoop::main().runUntilIdle();
        if (auto* window = ui::testing::Driver::keyWindow()) window->layoutIfNeeded();
        return before && quiet() && ui::ImageLoader::shared().runningLoads() == 0;
    });
}

bool Tour::chatRowsNamed() const {
    auto navigation = driver_.navigationController();
    if (!navigation || navigation->viewControllers().empty()) return false;
    auto tab = std::dynamic_pointer_cast<KQChatViewController>(navigation->viewControllers().front());
    auto list = tab ? tab->conversationList() : nullptr;
    if (!list || !list->conversationListTableView) return false;
    for (const auto& shown : list->conversationListTableView->visibleCells()) {
        auto row = std::dynamic_pointer_cast<VXConversationCell>(shown);
        if (row && row->conversationTitle && row->conversationTitle->text().empty()) return false;
    }
    return true;
}

void Tour::step(const std::string& name, const std::function<bool()>& action) {
    // Ended from outside: what is left of the walk is skipped on the way to the normal quit.
    if (base::TerminationSignals::received() != 0) return;
    const std::string file = twoDigits(++steps_) + "-" + name + ".png";
    bool ok = false;
    try {
        ok = action();
    } catch (const std::exception& error) {
        out_ << "step " << twoDigits(steps_) << " " << name << ": " << error.what() << std::endl;
    }
    driver_.settle(0.5);
    // A web view's pixels come from its renderer, which the test clock does not hurry: every one
    // on the screen is waited for until what it shows is painted.
    if (auto* window = ui::testing::Driver::keyWindow()) {
        window->layoutIfNeeded();
        std::vector<const ui::WebView*> webViews;
        std::function<void(const ui::View&)> find = [&](const ui::View& view) {
            if (const auto* web = dynamic_cast<const ui::WebView*>(&view)) webViews.push_back(web);
            for (const auto& sub : view.subviews()) find(*sub);
        };
        find(*window);
        if (!waitFor([&] {
                return std::all_of(webViews.begin(), webViews.end(), [](const ui::WebView* web) {
                    return web->isPainted() && !web->isRendering();
                });
            }))
            ok = why("a web view's page was not painted");
    }
    bool written = false;
    if (auto* window = ui::testing::Driver::keyWindow()) {
        // As the phone does before every frame: views added or resized since are laid out.
        window->layoutIfNeeded();
        // Alerts of their own window show over the screen.
        std::vector<const ui::View*> windows;
        for (auto* shown : ui::testing::Driver::screenWindows()) {
            shown->layoutIfNeeded();
            windows.push_back(shown);
        }
        if (windows.empty()) windows.push_back(window);
        written = ui::render(windows, (std::filesystem::path(folder_) / file).string(), pictureScale_);
    }
    if (!ok || !written) ++failures_;
    out_ << "step " << twoDigits(steps_) << " " << (ok ? "ok    " : "FAILED") << " " << name << " -> "
         << (written ? file : std::string("(no picture)")) << std::endl;
}

ui::Point Tour::windowCentre(const ui::View& view) {
    const ui::Rect b = view.bounds();
    return view.convertPointToView({b.midX(), b.midY()}, nullptr);
}

bool Tour::why(const std::string& reason) {
    out_ << "step " << twoDigits(steps_) << ": " << reason << std::endl;
    return false;
}

bool Tour::waitFor(const std::function<bool()>& condition) {
    return waitFor(condition, answerTimeout_);
}

bool Tour::waitFor(const std::function<bool()>& condition, double timeout) {
    // The answers come over real sockets; the test clock creeps on meanwhile so that the
    // screens' own timers are not frozen.
    const bool met = base::RunLoop::main().runUntil(
        [&] {
            base::Clock::advance(0.01);
            return base::TerminationSignals::received() != 0 || condition();
        },
        timeout);
    return met && base::TerminationSignals::received() == 0;
}

bool Tour::formSaved(ui::ViewController& form) {
    auto save = form.navigationItem().rightBarButtonItem();
    if (!save || save->title != "保存") return why("the form has no save button");
    save->press();
    const bool left = waitFor([&] {
        auto navigation = driver_.navigationController();
        return navigation && navigation->topViewController().get() != &form && networkIdle();
    });
    driver_.settle(1);
    return left || why("the form stayed after its save");
}

bool Tour::waitWithClockStill(const std::function<bool()>& condition) {
    const bool met = base::RunLoop::main().runUntil(
        [&] { return base::TerminationSignals::received() != 0 || condition(); }, answerTimeout_);
    return met && base::TerminationSignals::received() == 0;
}

bool Tour::networkIdle() {
    return net::HttpEngine::shared().transfersUnderWay() == 0;
}

std::string Tour::rootClassName() const {
    auto* window = ui::testing::Driver::keyWindow();
    auto root = window ? window->rootViewController() : nullptr;
    return root ? root->className() : std::string();
}

std::string Tour::topScreenClassName() const {
    auto navigation = driver_.navigationController();
    if (!navigation || navigation->viewControllers().empty()) return {};
    return navigation->viewControllers().back()->className();
}

std::shared_ptr<VXConversationViewController> Tour::pushCompanyConversation(
    std::shared_ptr<ui::NavigationController>& chat) {
    // Looked for before the tab's button is touched: a touch on the selected tab pops its stack.
    auto* window = ui::testing::Driver::keyWindow();
    auto tabs =
        std::dynamic_pointer_cast<KQCustormTabBarController>(window ? window->rootViewController() : nullptr);
    if (tabs && tabs->selectedIndex() == kChatTab && (chat = driver_.navigationController())) {
        auto open = std::dynamic_pointer_cast<VXConversationViewController>(chat->topViewController());
        if (open && open->conversationType() == VXConversationTypePrivate &&
            open->targetId() == kDemoCompanyId)
            return open;
    }
    if (!selectTab(kChatTab) || !(chat = driver_.navigationController())) return nullptr;
    KQPositionChat::push(*chat, kDemoCompanyId, kDemoCompanyName);
    driver_.settle(1);
    return std::dynamic_pointer_cast<VXConversationViewController>(chat->topViewController());
}

bool Tour::selectTab(size_t index, double settle) {
    auto* window = ui::testing::Driver::keyWindow();
    auto tabs =
        std::dynamic_pointer_cast<KQCustormTabBarController>(window ? window->rootViewController() : nullptr);
    if (!tabs) return false;
    // A person already there touches nothing (while typing, the keyboard covers the tab bar).
    if (tabs->selectedIndex() == index) return true;
    // A touch on the tab's own button, as a person would; the buttons stand left to right.
    auto buttons = driver_.findAllByClassName("KQTabbarButton", true);
    std::sort(buttons.begin(), buttons.end(), [](const auto& a, const auto& b) {
        return a->convertPointToView({0, 0}, nullptr).x < b->convertPointToView({0, 0}, nullptr).x;
    });
    if (index < buttons.size()) {
        driver_.tap(buttons[index]);
    } else {
        tabs->selectedVCIndex(index);
    }
    driver_.settle(settle);
    return tabs->selectedIndex() == index;
}

}  // namespace kqx::app
