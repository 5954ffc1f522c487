#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Community/KQMessageCount.h"
#include "Classes/Community/KQStatusList.h"
#include "Classes/Community/KQStatusTagModel.h"
#include "Classes/Kit/lists/KQPagedList.h"
#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "Classes/Kit/models/KQCheckNews.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

class KQADView;
class KQNavTagsCollectionViewController;
class KQRotationTimer;
namespace ui {
class Button;
class TableView;
}  // namespace ui

// The feed tab root: the statuses of the tag chosen in the tag strip that is its title, ten a
// page, newer ones pulled in on top and older ones loaded at the end, under the banner of that
// tag. The left button opens the status messages and shows whether there are new ones, the
// right one the tag management; a floating button opens the compose screen. Comments and
// replies go through the reply bar that rides the keyboard.
//
// The tab bar makes it through a storyboard of its own name and sends checkNews once: the
// unread poll asks at once and every 120 seconds, and again whenever the tab shows. The poll
// timer holds the screen weakly and ends with it, so a replaced tab bar polls no more, and a
// tick without an account asks nothing. Open to visitors.
class KQStatuesTableViewController : public ui::ViewController,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate,
                                     public KQAllowGuestAccess,
                                     public KQCheckNews {
  public:
    static constexpr const char* kStoryboard = "KQStatuesTableViewController";
    static constexpr const char* kPageName = "动态列表页";
    static constexpr const char* kPageAction = "GetAllDynamic";
    static constexpr const char* kPollAction = KQMessageCount::kAction;
    static constexpr int kPageSize = 10;
    static constexpr const char* kRefusedNewText = "暂时没有新的动态哦，请稍后再试";
    static constexpr const char* kRefusedMoreText = "没有更多动态了";
    // The per-user defaults key of the last visit, and what one who never came is asked with.
    static constexpr const char* kLastOperateTimeKey = KQMessageCount::kLastOperateTimeKey;
    static constexpr const char* kNeverVisited = KQMessageCount::kNeverVisited;
    static constexpr double kPollInterval = 120;
    static constexpr const char* kMessageIcon = "status_msg";
    static constexpr const char* kNewMessageIcon = "status_new_message";
    static constexpr const char* kTagsIcon = "add_status_tag";
    static constexpr const char* kComposeIcon = "send_status_icon";
    // The banner's ad type: one group per status tag.
    static constexpr const char* kAdType = "2";
    // The scenes the buttons open.
    static constexpr const char* kMessagesStoryboard = "StatusMessage";
    static constexpr const char* kMessagesScene = "KQStatusMessageController";

    // Makes this screen the initial scene of its storyboard.
    static void registerStoryboard();

    KQStatuesTableViewController();
    ~KQStatuesTableViewController() override;
    std::string className() const override { return "KQStatuesTableViewController"; }
    std::optional<std::string> pageName() const override { return std::string(kPageName); }
    bool allowGuestAccess() const override { return true; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    // Starts the unread poll; sent once by the tab bar when it is built.
    void checkNews() override;
    void setupUnreadCount();

    // The tag strip's choice: another tag empties the list and loads its first page and banner.
    void selectTag(const std::string& tagId);
    // Tag management saved: the user's tags as it shows them and the mask of those not forced.
    void tagsSaved(const std::vector<KQStatusTagModel>& tags, int64_t mask);

    void goMSG();
    void goTagsManage();
    void goAddStatus();

    [[nodiscard]] const std::optional<std::string>& selectedTagId() const { return selectedTagId_; }
    [[nodiscard]] std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
    [[nodiscard]] const std::shared_ptr<KQNavTagsCollectionViewController>& navTagsCollectionViewController()
        const {
        return navTags_;
    }
    [[nodiscard]] std::shared_ptr<KQADView> adView() const { return adView_; }
    [[nodiscard]] std::shared_ptr<ui::Button> sendStatusButton() const { return sendStatusButton_.lock(); }
    [[nodiscard]] KQStatusList& statuses() { return statuses_; }
    [[nodiscard]] KQPagedList& pages() { return pages_; }
    // The poll timer while it runs.
    [[nodiscard]] const std::unique_ptr<KQRotationTimer>& pollTimer() const { return pollTimer_; }

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;

  private:
    void setMessageButton(bool newMessages);
    void setupTitleView();
    void setupTableView();
    void addAdView();
    void addSendStatusButton();
    void pushScene(const std::string& storyboard, const std::string& scene);

    std::optional<std::string> selectedTagId_;
    std::shared_ptr<KQNavTagsCollectionViewController> navTags_;
    std::shared_ptr<KQADView> adView_;
    std::weak_ptr<ui::TableView> tableView_;
    std::weak_ptr<ui::Button> sendStatusButton_;
    std::unique_ptr<KQRotationTimer> pollTimer_;
    KQStatusList statuses_;
    KQPagedList pages_;
};
