/*
 * Builds the signed-in shell and keeps its custom bar, tabs and badges in step. Set-up runs when
 * the view loads: the custom bar goes in first, then the five roots, each wrapped in a navigation
 * controller and given a button. Taps come back through the bar's delegate call, which switches
 * the tab. Unread counts travel from the shared keeper to the roots' tab items. The roots and the
 * bar are held weakly here, since the view and controller trees own them; the announcement is the
 * one screen this class owns itself.
 */
#include "Classes/Foundation/KQCustormTabBarController.h"

#include <nlohmann/json.hpp>

#include <cstdio>

#include "Classes/Foundation/AnnouncementViewController.h"
#include "Classes/Foundation/KQCustormNavigationController.h"
#include "Classes/Foundation/KQPageViews.h"
#include "Classes/Foundation/KQTabbarButton.h"
#include "Classes/Kit/categories/UIImage+Color.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/models/KQCheckNews.h"
#include "Classes/Kit/models/KQUnreadMessagesCount.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "platform/base/Queue.h"
#include "platform/base/Text.h"
#include "platform/base/UserDefaults.h"
#include "platform/base/WhileAlive.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TextView.h"

namespace {

constexpr double kFadeDuration = 0.15;

// The initial screen of a registered storyboard. A root whose subsystem has not registered
// it yet becomes an empty screen, so that the shell always has its five tabs.
std::shared_ptr<ui::ViewController> rootFromStoryboard(const std::string& name) {
    // A missing storyboard and a storyboard without an initial screen both fall through to the
    // empty screen, so callers get a non-null root.
    if (auto storyboard = ui::Storyboard::storyboardWithName(name)) {
        if (auto root = storyboard->instantiateInitialViewController()) return root;
    }
    std::fprintf(stderr, "tab bar: no screen registered for \"%s\"; the tab stays empty\n", name.c_str());
    return std::make_shared<ui::ViewController>();
}

// Roots that do not implement KQCheckNews are passed over, and so is a null root, because the cast
// then yields null.
void sendCheckNews(const std::shared_ptr<ui::ViewController>& root) {
    if (auto checking = std::dynamic_pointer_cast<KQCheckNews>(root)) checking->checkNews();
}

// The role decides which roots exist, so updateBadges passes null for those that were not made.
void setBadge(const std::shared_ptr<ui::ViewController>& root, std::optional<std::string> value) {
    if (root) root->tabBarItem()->setBadgeValue(std::move(value));
}

int64_t integerOf(const nlohmann::json& record, const std::string& key) {
    return base::text::longLongValue(KQBackendRequest::text(record, key));
}

}  // namespace

KQCustormTabBarController::KQCustormTabBarController() {
    KQPageViews::install();
}

// Drops the delayed announcement call if the controller goes away before it fires; viewDidLoad
// queued it under this same pointer.
KQCustormTabBarController::~KQCustormTabBarController() {
    base::cancelPerforms(this);
}

// The order matters. addChildVc adds a button only when the custom bar exists, so setupTabbar must
// come before setupAllChildController. The system buttons are removed after the tabs are in, since
// setting the view controllers can create them.
void KQCustormTabBarController::viewDidLoad() {
    ui::TabBarController::viewDidLoad();
    setupTabbar();
    setupAllChildController();
    auto bar = tabBar();
    bar->setBackgroundImage(Color::imageWithColor(ui::Color::white(), bar->frame().size));
    removeSystemTabBarButtons(false);
    base::performAfterDelay(this, kAnnouncementDelay,
                            base::whileAlive(*this, &KQCustormTabBarController::loadAnnouncement));
}

void KQCustormTabBarController::viewWillAppear(bool animated) {
    ui::TabBarController::viewWillAppear(animated);
    removeSystemTabBarButtons(true);
}

// A layout pass can find system buttons back in the bar, so they are removed again each time.
void KQCustormTabBarController::viewWillLayoutSubviews() {
    ui::TabBarController::viewWillLayoutSubviews();
    removeSystemTabBarButtons(false);
}

// Looks at the tab bar's direct subviews only. With allControls false, just the views whose class
// name is UITabBarButton go; with true, every direct ui::Control goes as well. Views inside the
// custom bar are not examined.
void KQCustormTabBarController::removeSystemTabBarButtons(bool allControls) {
    auto bar = tabBar();
    // This is a copy of the list, because removing a view changes the bar's own list during the
    // loop.
    const auto subviews = bar->subviews();
    for (const auto& subview : subviews) {
        const bool systemButton = subview->className() == "UITabBarButton";
        if (systemButton || (allControls && std::dynamic_pointer_cast<ui::Control>(subview)))
            subview->removeFromSuperview();
    }
}

// The tab bar becomes the owner of the custom bar and only a weak reference stays here, so
// customTabBar() is null before this step. The flexible width and height keep the custom bar
// filling the tab bar when that is resized.
void KQCustormTabBarController::setupTabbar() {
    auto bar = tabBar();
    auto custom = std::make_shared<KQTabbar>(bar->bounds());
    custom->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    // shared_from_this needs a controller already owned by a shared_ptr, so this step cannot run
    // from the constructor.
    custom->setDelegate(std::static_pointer_cast<KQCustormTabBarController>(shared_from_this()));
    bar->addSubview(custom);
    customTabBar_ = custom;
}

// The order of the addChildVc calls is the tab order: home is index 0, search 1, chat 2, feed 3
// and "me" 4. The custom bar's button indexes must match it, since tabBarDidSelectedButtonFromTo
// uses them as tab indexes.
void KQCustormTabBarController::setupAllChildController() {
    const auto account = KQAccountTool::account();
    // Without a stored account this is false and the company roots are used. The role is read once
    // here, so tabs already built do not follow a later change of account type.
    const bool seeker = account && account->UserType == "0";

    // Only the member for the role is filled: for a seeker home_ is set and cHome_ stays empty, so
    // cHome() returns null. The "me" roots below work the same way.
    auto homeRoot = rootFromStoryboard(seeker ? kPersonalHomeStoryboard : kCompanyHomeStoryboard);
    (seeker ? home_ : cHome_) = homeRoot;
    addChildVc(homeRoot, "首页", "home", "home_selected");

    auto search = rootFromStoryboard(kSearchStoryboard);
    postSearch_ = search;
    addChildVc(search, "招聘", "zhaopin", "zhaopin_selected");

    auto chatRoot = rootFromStoryboard(kChatStoryboard);
    chat_ = chatRoot;
    addChildVc(chatRoot, "聊天", "chat", "chat_selected");

    auto feed = rootFromStoryboard(kStatuesStoryboard);
    statues_ = feed;
    addChildVc(feed, "动态", "statues", "statues_selected");

    auto me = rootFromStoryboard(seeker ? kProfileStoryboard : kCompanyProfileStoryboard);
    (seeker ? profile_ : cProfile_) = me;
    addChildVc(me, "我的", "profile", "profile_selected");

    for (const auto& root : {postSearch(), chat(), statues(), profile(), cProfile()}) sendCheckNews(root);

    auto self = std::static_pointer_cast<KQCustormTabBarController>(shared_from_this());
    KQUnreadMessagesCount::shareInstance().setUpdateUnreadMessagesCountBlock(
        [self] { base::mainQueue().async([self] { self->updateBadges(); }); });
}

// The root's tab item is also given to the navigation controller and to the custom bar's button.
// updateBadges can therefore write to the root's item and need not know about the other two.
void KQCustormTabBarController::addChildVc(const std::shared_ptr<ui::ViewController>& childVc,
                                           const std::string& title, const std::string& image,
                                           const std::string& selectedImage) {
    childVc->setTitle(title);
    auto item = childVc->tabBarItem();
    item->setTitle(title);
    item->setImage(ui::Image::named(image));
    item->setSelectedImage(ui::Image::named(selectedImage));
    auto navigation = KQCustormNavigationController::withRootViewController(childVc);
    // The tab shows the root's item, as the navigation controller takes it over.
    navigation->setTabBarItem(item);
    // The list is a local copy, so it has to be set back as a whole; push_back alone would add no
    // tab.
    auto controllers = viewControllers();
    controllers.push_back(navigation);
    setViewControllers(controllers);
    if (auto custom = customTabBar()) custom->addTabBarButtonWithItem(item);
}

// Only asks the custom bar to select. The tab itself changes in tabBarDidSelectedButtonFromTo,
// when the bar reports the selection.
void KQCustormTabBarController::selectedVCIndex(size_t index) {
    if (auto custom = customTabBar()) custom->selectedBtnIndex(index);
}

void KQCustormTabBarController::tabBarDidSelectedButtonFromTo(KQTabbar&, int, int to) {
    // A negative index would turn into a huge value in the conversion to size_t.
    if (to < 0) return;
    setSelectedIndex(size_t(to));
    animationFade(*view(), kFadeDuration);
}

// The block is empty because the caller has already switched the tab; the transition only supplies
// the fade.
void KQCustormTabBarController::animationFade(ui::View& view, double duration) {
    ui::View::transition(view.shared_from_this(), duration, ui::AnimationCurveEaseInOut, [] {});
}

// Both "me" roots take the same count, and the one that was not made for this role is skipped in
// setBadge.
void KQCustormTabBarController::updateBadges() {
    auto& keeper = KQUnreadMessagesCount::shareInstance();
    setBadge(postSearch(), keeper.recruitBadgeValue());
    setBadge(chat(), keeper.chatBadgeValue());
    setBadge(statues(), keeper.dynamicBadgeValue());
    setBadge(profile(), keeper.myCount());
    setBadge(cProfile(), keeper.myCount());
}

// Shows the announcement when its ID differs from the stored one; it need not be higher. With 7
// stored, an answer of 7 shows nothing, while 8 or 6 is shown. Nothing is stored here, so showing
// an announcement does not mark it as seen.
void KQCustormTabBarController::loadAnnouncement() {
    const auto account = KQAccountTool::account();
    // Says nothing when the announcement does not come.
    KQBackendRequest::sendAccepted<KQCustormTabBarController>(
        *this,
        {KQService::Home, "LotteryContacts", "GetHomeAnnouncement",
         KQBackendRequest::accountHeaders(account.get())},
        [](KQCustormTabBarController& self, const nlohmann::json& envelope) {
            const auto record = KQBackendRequest::lastUserInfo(envelope);
            const int64_t announcementID = integerOf(record, "ID");
            if (announcementID == base::UserDefaults::standard().integerForKey(kLastAnnouncementKey)) return;
            self.showAnnouncement(int(announcementID), KQBackendRequest::text(record, "Title"),
                                  KQBackendRequest::text(record, "Content"));
        },
        {.showRefusal = false});
}

void KQCustormTabBarController::showAnnouncement(int announcementID, const std::string& title,
                                                 const std::string& content) {
    auto announcement = std::make_shared<AnnouncementViewController>();
    // Asking for the view loads it, which has to happen before the outlets are filled.
    auto announcementView = announcement->view();
    announcementView->setFrame(ui::Screen::main().bounds());
    if (auto label = announcement->titleLab()) label->setText(title);
    if (auto text = announcement->contentTextView()) text->setText(content);
    // The ID travels as the button's tag, so it is at hand when the button is tapped.
    if (auto button = announcement->btn()) button->setTag(announcementID);
    // Held beside the tabs rather than as a child: every child of a tab bar controller is a tab.
    announcement_ = announcement;
    // A weak reference avoids a cycle: this controller owns the announcement, which owns onClose,
    // which would otherwise own this controller.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    announcement->onClose = [weakSelf] {
        if (auto self = std::static_pointer_cast<KQCustormTabBarController>(weakSelf.lock()))
            self->announcement_.reset();
    };
    view()->addSubview(announcementView);
    // It comes after the tab bar appeared, when no layout pass is due: its controls take
    // their places (and the buttons their titles) now.
    announcementView->layoutIfNeeded();
}
