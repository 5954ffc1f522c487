#pragma once

#include <memory>
#include <string>

#include "Classes/Foundation/KQTabbar.h"
#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "platform/ui/TabBarController.h"

// The signed-in app: five tabs (home, search, chat, feed, "me") whose system buttons are
// replaced by a custom bar with badges from the unread-count keeper. The home and "me" roots
// depend on the stored account's role; the roots of later subsystems are made by name from
// the storyboard registry (see the k...Storyboard names), so that this shell does not depend on
// the subsystems that fill them. A root whose storyboard is not registered becomes an empty
// screen with a log line. One second after set-up the home announcement is fetched and laid
// over everything when its ID is not the one the user confirmed last.
class AnnouncementViewController;

class KQCustormTabBarController : public ui::TabBarController,
                                  public KQTabBarDelegate,
                                  public KQAllowGuestAccess {
  public:
    // Storyboards whose initial scenes are the tab roots. The chat and feed roots are plain
    // screens in their subsystems; they are reached by storyboards named after their classes.
    static constexpr const char* kPersonalHomeStoryboard = "KQPersonalHomePage";
    static constexpr const char* kCompanyHomeStoryboard = "KQCompanyHomePage";
    static constexpr const char* kSearchStoryboard = "KQSearchPositionController";
    static constexpr const char* kChatStoryboard = "KQChatViewController";
    static constexpr const char* kStatuesStoryboard = "KQStatuesTableViewController";
    static constexpr const char* kProfileStoryboard = "KQProfileViewController";
    static constexpr const char* kCompanyProfileStoryboard = "KQCompanyProfileTableViewController";
    static constexpr const char* kLastAnnouncementKey = "lastHomeAnnouncementID";
    static constexpr double kAnnouncementDelay = 1.0;

    KQCustormTabBarController();
    ~KQCustormTabBarController() override;
    std::string className() const override { return "KQCustormTabBarController"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillLayoutSubviews() override;

    // Selects a tab exactly as a touch on its button would.
    void selectedVCIndex(size_t index);
    void tabBarDidSelectedButtonFromTo(KQTabbar& tabBar, int from, int to) override;

    [[nodiscard]] std::shared_ptr<KQTabbar> customTabBar() const { return customTabBar_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::ViewController> home() const { return home_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::ViewController> cHome() const { return cHome_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::ViewController> postSearch() const { return postSearch_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::ViewController> chat() const { return chat_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::ViewController> statues() const { return statues_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::ViewController> profile() const { return profile_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::ViewController> cProfile() const { return cProfile_.lock(); }
    // The home announcement on screen, or nullptr.
    [[nodiscard]] std::shared_ptr<AnnouncementViewController> announcement() const { return announcement_; }

    // Steps of the set-up, public for the screens that drive them.
    void setupTabbar();
    void setupAllChildController();
    void addChildVc(const std::shared_ptr<ui::ViewController>& childVc, const std::string& title,
                    const std::string& image, const std::string& selectedImage);
    void loadAnnouncement();
    // Copies the keeper's badge texts onto the roots' tab items (main thread).
    void updateBadges();

    // The fade that accompanies a tab change.
    static void animationFade(ui::View& view, double duration);

    // Lays the announcement over everything (what the answer triggers).
    void showAnnouncement(int announcementID, const std::string& title, const std::string& content);

  private:
    void removeSystemTabBarButtons(bool allControls);

    std::shared_ptr<AnnouncementViewController> announcement_;

    std::weak_ptr<KQTabbar> customTabBar_;
    std::weak_ptr<ui::ViewController> home_;
    std::weak_ptr<ui::ViewController> cHome_;
    std::weak_ptr<ui::ViewController> postSearch_;
    std::weak_ptr<ui::ViewController> chat_;
    std::weak_ptr<ui::ViewController> statues_;
    std::weak_ptr<ui::ViewController> profile_;
    std::weak_ptr<ui::ViewController> cProfile_;
};
