#pragma once

#include <memory>
#include <string>
#include <vector>

#include "im/kit/services/VXPublicServiceProfileViewUrlDelegate.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/TableViewController.h"

class VXPublicServiceProfile;
class VXPublicServiceProfileActionCell;
class VXPublicServiceProfileRcvdMsgCell;

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// One public-service account: a header with its portrait, name and number, its information
// rows, the switch for its pushes while it is followed, and the buttons that follow it, enter
// its conversation or unfollow it. Opened from the account's conversation (fromConversation) or
// from a search result.
//
// Threads: the library's answers hold the screen weakly and change it on the main queue (rows
// or navigation first, then the HUD goes); everything else is main-thread only.
class VXPublicServiceProfileViewController : public ui::TableViewController,
                                             public VXPublicServiceProfileViewUrlDelegate,
                                             public ui::ActionSheetDelegate {
  public:
    using Rows = std::vector<std::shared_ptr<ui::TableViewCell>>;
    static constexpr double kHeaderHeight = 92;
    static constexpr double kMinRowHeight = 44;
    static constexpr double kSectionGap = 20;
    static ui::Color followColor() { return ui::Color::rgb255(83, 213, 105); }
    static ui::Color unfollowColor() { return ui::Color::rgb255(228, 54, 62); }

    VXPublicServiceProfileViewController();
    std::string className() const override { return "VXPublicServiceProfileViewController"; }

    [[nodiscard]] const std::shared_ptr<VXPublicServiceProfile>& serviceProfile() const {
        return serviceProfile_;
    }
    // Stores the profile and rebuilds the header and the title from it.
    void setServiceProfile(std::shared_ptr<VXPublicServiceProfile> profile);
    // The header portrait's corners: 0 or 1 round, others square.
    int portraitStyle = 0;
    // Opened from the account's own conversation screen.
    bool fromConversation = false;

    // The rows by section (always two), built on first use.
    const std::vector<Rows>& cellCollections();
    // Drops the rows; the next use builds them again.
    void resetCellCollections();
    [[nodiscard]] const std::shared_ptr<VXPublicServiceProfileActionCell>& actionCell() const {
        return actionCell_;
    }
    // The receive-messages row, while the account is followed.
    [[nodiscard]] const std::shared_ptr<VXPublicServiceProfileRcvdMsgCell>& rcvdMsgCell() const {
        return rcvdMsgCell_;
    }

    [[nodiscard]] std::shared_ptr<ui::View> getTableViewHeader();
    [[nodiscard]] const std::shared_ptr<ui::ImageView>& headerPortrait() const { return headerPortrait_; }
    [[nodiscard]] const std::shared_ptr<ui::Label>& nameLabel() const { return nameLabel_; }
    [[nodiscard]] const std::shared_ptr<ui::Label>& numberLabel() const { return numberLabel_; }

    // The buttons' actions.
    void subscribePublicService();
    void unsubscribePublicService();
    void enterPublicServiceConversation();
    // Pushes the account's page for an http or https link; other links open nothing.
    void gotoUrl(const std::string& url) override;
    // A sheet of account options, of which "Unfollow" acts. Nothing in the app shows it.
    void onOptionButtonPressed();
    void clickedButtonAtIndex(ui::ActionSheet& actionSheet, int buttonIndex) override;

    void loadView() override;
    void viewWillAppear(bool animated) override;

    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView& tableView, int section) override;

  private:
    Rows informationRows();
    Rows buttonRows();
    // Follows or unfollows the account, the HUD up while the library works.
    void changeFollowing(bool follow);
    // The library made the change: the rows again, or back to the root when the account was
    // unfollowed from its own conversation.
    void followingChanged(bool followed);
    // Header, title and rows again after the follow state changed.
    void rebuild();
    void showProgress();
    void hideProgress();
    // The push status of the account into the switch row, when the library has it.
    void loadPushStatus(const std::shared_ptr<VXPublicServiceProfileRcvdMsgCell>& row);

    std::shared_ptr<VXPublicServiceProfile> serviceProfile_;
    std::vector<Rows> cellCollections_;
    std::shared_ptr<VXPublicServiceProfileActionCell> actionCell_;
    std::shared_ptr<VXPublicServiceProfileRcvdMsgCell> rcvdMsgCell_;
    std::shared_ptr<ui::ImageView> headerPortrait_;
    std::shared_ptr<ui::Label> nameLabel_;
    std::shared_ptr<ui::Label> numberLabel_;
};
