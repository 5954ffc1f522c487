#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

namespace ui {
class Button;
class TableView;
}  // namespace ui

// The friend requests sent to the signed-in user and the requests to join the groups they own,
// each list whole, chosen by two switches. A request takes two rows (who asks; the answer
// buttons); each can be accepted or rejected in place, and the list shown can be cleared.
// Main thread only.
class MessageNotificationViewController : public ui::ViewController,
                                          public ui::TableViewDataSource,
                                          public ui::TableViewDelegate {
  public:
    static constexpr int kFriendsTag = 1;
    static constexpr int kGroupsTag = 2;
    static constexpr const char* kClearTitle = "清空通知";
    static constexpr const char* kClearFailed = "操作失败或无需清空!";
    static constexpr double kFooterHeight = 5;

    std::string className() const override { return "MessageNotificationViewController"; }
    std::optional<std::string> pageName() const override { return "消息通知页"; }
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    // Open on the join requests instead of the friend requests.
    bool defaultSelectedGroupNoticeBtn = false;

    // A switch's touch: a new list is emptied, shown and loaded again.
    void switchNotice(ui::Button& sender);
    void clearNotification();
    void loadFriendsNotice();
    void loadGroupNotice();
    // The answer to one request (isPass 1 accepts, 0 rejects) of requester, to join group when
    // given. When the backend takes it, that request goes from its list if it is still listed,
    // wherever it stands by then.
    void answerRequest(const std::string& requester, const std::optional<std::string>& group, int isPass);

    [[nodiscard]] int tabIndex() const { return tabIndex_; }
    [[nodiscard]] const std::vector<nlohmann::json>& FriendsNoticeArr() const { return friends_; }
    [[nodiscard]] const std::vector<nlohmann::json>& GroupNoticeArr() const { return groups_; }
    [[nodiscard]] std::shared_ptr<ui::Button> FriendsNoticeBtn() const { return friendsBtn_; }
    [[nodiscard]] std::shared_ptr<ui::Button> GroupNoticeBtn() const { return groupsBtn_; }
    [[nodiscard]] std::shared_ptr<ui::TableView> tableView() const { return table_; }

    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForFooterInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> tableViewViewForFooterInSection(ui::TableView& tableView, int section) override;

  private:
    [[nodiscard]] bool showsFriends() const { return tabIndex_ == kFriendsTag; }
    [[nodiscard]] const std::vector<nlohmann::json>& shown() const { return showsFriends() ? friends_ : groups_; }
    void load(bool friends);

    int tabIndex_ = 0;
    // Raised by every load of the list: the answer of an older one is dropped.
    uint64_t friendsLoads_ = 0;
    uint64_t groupsLoads_ = 0;
    std::vector<nlohmann::json> friends_;
    std::vector<nlohmann::json> groups_;
    std::shared_ptr<ui::Button> friendsBtn_;
    std::shared_ptr<ui::Button> groupsBtn_;
    std::shared_ptr<ui::TableView> table_;
};
