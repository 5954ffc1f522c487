#include "app/Tour.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <vector>

#include "Classes/Foundation/AnnouncementViewController.h"
#include "Classes/Foundation/AppDelegate.h"
#include "Classes/Foundation/KQCustormTabBarController.h"
#include "Classes/Foundation/WelcomePageViewController.h"
#include "Classes/Jobs/KQPositionChat.h"
#include "Classes/Messaging/ConversationListViewController.h"
#include "Classes/Messaging/KQChatViewController.h"
#include "app/AppLaunch.h"
#include "im/client/VXMessagingTypes.h"
#include "im/kit/conversation/VXConversationViewController.h"
#include "im/kit/core/VXConversationCell.h"
#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/net/HttpEngine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Render.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

namespace kqx::app {

namespace {

const char* const kTabNames[] = {"home", "search", "chat", "feed", "me"};

std::string twoDigits(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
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
    // Dates stay the machine's: the sandbox and the company's own client stamp what they keep
    // with it, and a test clock stepped ahead would show times that never agree with theirs.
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
    seekerMessagesSynced();
    chatContactsMatchedStep();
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
        const bool signedIn = waitFor([&] { return rootClassName() == "KQCustormTabBarController"; });
        driver_.settle(1.5);
        return signedIn;
    });
    closeAnnouncement(role);
    for (size_t tab = 0; tab < std::size(kTabNames); ++tab) {
        step(role + "-tab-" + kTabNames[tab], [&] { return selectTab(tab); });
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
        const bool signedIn = waitFor([&] { return rootClassName() == "KQCustormTabBarController"; });
        driver_.settle(1.5);
        return signedIn;
    });
    closeAnnouncement(role);
    for (size_t tab = 0; tab < std::size(kTabNames); ++tab) {
        step(prefix + "signed-in-tab-" + kTabNames[tab], [&] {
            if (!selectTab(tab)) return false;
            // Right after the login the chat's names are still on their way from the contacts
            // service: a row shows its name when its look-up lands, and the picture waits for that.
            return tab != kChatTab || waitFor([&] { return chatRowsNamed(); }) ||
                   why("a conversation row has no name");
        });
    }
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
    const std::string file = twoDigits(++steps_) + "-" + name + ".png";
    bool ok = false;
    try {
        ok = action();
    } catch (const std::exception& error) {
        out_ << "step " << twoDigits(steps_) << " " << name << ": " << error.what() << std::endl;
    }
    driver_.settle(0.5);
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
    return base::RunLoop::main().runUntil(
        [&] {
            base::Clock::advance(0.01);
            return condition();
        },
        timeout);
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

bool Tour::selectTab(size_t index) {
    auto* window = ui::testing::Driver::keyWindow();
    auto tabs =
        std::dynamic_pointer_cast<KQCustormTabBarController>(window ? window->rootViewController() : nullptr);
    if (!tabs) return false;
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
    driver_.settle(1.5);
    return tabs->selectedIndex() == index;
}

}  // namespace kqx::app
