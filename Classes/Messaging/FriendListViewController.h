#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/lists/KQRecordTableController.h"
#include "platform/ui/TextField.h"

namespace ui {
class Button;
}  // namespace ui

// The chat tab's friend section: four fixed service rows (three customer-service entries and
// the address-book matching), then the user's friends, all of them in one answer, filtered by
// the backend with the search text. Every appearance, pull and search reloads the friends and
// stores them in the messaging caches; a refused load empties the friends, one that does not
// arrive changes nothing. Return in the search field opens a second page in search state. A
// scene of the storyboard "KQChat". Main thread only.
class FriendListViewController : public KQTableScreen, public ui::TextFieldDelegate {
  public:
    // A service row: `id` is a user (the customer service), "ContactsFriends" (the matching) or
    // empty (a function not open yet); `headPath` names an image of the app's resources drawn on
    // the 24-bit RGB `color`.
    struct OnlineService {
        std::string id;
        std::string name;
        std::string info;
        std::string headPath;
        unsigned color;
    };
    static constexpr const char* kContactsFriendsId = "ContactsFriends";
    static constexpr double kRowHeight = 40;
    static constexpr double kSectionHeaderHeight = 33;
    static constexpr double kBarHeight = 44;

    std::string className() const override { return "FriendListViewController"; }
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // The search page: set before the view loads.
    bool isSeachStatus = false;
    std::string seachText;

    [[nodiscard]] static const std::vector<OnlineService>& onlineServices();
    // The friend entries of the last accepted load, in answer order.
    [[nodiscard]] const std::vector<nlohmann::json>& friends() const { return friends_; }

    void reloadFriendData();
    // A friends load's answer (the status decides): the friends, the caches and the table.
    void friendsAnswered(const nlohmann::json& envelope);
    void addFriendBtnClick();
    void cancelBtnClick();

    [[nodiscard]] std::shared_ptr<ui::Button> rightBtn() const { return rightBtn_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::TextField> seachTextField() const { return seachTextField_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::TableView> friendTableView() const { return tableView(); }

    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView& tableView, int section) override;
    void tableViewWillDisplayCellForRowAtIndexPath(ui::TableView& tableView, ui::TableViewCell& cell,
                                                   const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    bool textFieldShouldReturn(ui::TextField& field) override;

  private:
    void endRefreshing();
    void openService(const OnlineService& service);
    void openFriend(const nlohmann::json& entry);

    std::vector<nlohmann::json> friends_;
    std::weak_ptr<ui::Button> rightBtn_;
    std::weak_ptr<ui::TextField> seachTextField_;
};
