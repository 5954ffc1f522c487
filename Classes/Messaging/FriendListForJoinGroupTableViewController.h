#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/lists/KQRecordTableController.h"
#include "Classes/Messaging/UserSeachTableViewCell.h"

class GroupMemberCollectionViewController;

namespace ui {
class Button;
}  // namespace ui

// A friend's row of the picker: the found-user row whose button is a check box. Every binding
// sets its check from the picker's chosen ids, so a reused row shows its own friend's state.
class FriendListForJoinGroupTableViewCell : public UserSeachTableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "FriendListForJoinGroupTableViewCell";

    explicit FriendListForJoinGroupTableViewCell(std::string reuseIdentifier = kReuseIdentifier)
        : UserSeachTableViewCell(std::move(reuseIdentifier)) {}
    static std::shared_ptr<FriendListForJoinGroupTableViewCell> make(
        std::string reuseIdentifier = kReuseIdentifier);
    std::string className() const override { return "FriendListForJoinGroupTableViewCell"; }

    // The check button toggles the row's friend among the picker's chosen ids.
    void ApplyToJoin() override;
    [[nodiscard]] std::shared_ptr<ui::Button> selectBtn() const { return addBtn(); }

    std::weak_ptr<class FriendListForJoinGroupTableViewController> tableViewController;
};

// The owner's picker of friends to add to the group `groupId`: the friends not in it yet, all
// in one answer, each with a check box; the confirm button ("确定(chosen/count)") adds the
// chosen ones, in the order they were chosen, in one request, then marks the member grid that
// opened the picker for reloading and closes half a second later. The choices stay through
// reloads and failed requests. A scene of the storyboard "KQChat". Main thread only.
class FriendListForJoinGroupTableViewController
    : public KQRecordTableController<UserSeachEntry, FriendListForJoinGroupTableViewCell, KQTableScreen> {
  public:
    static constexpr double kRowHeight = 50;
    static constexpr double kPopDelay = 0.5;

    FriendListForJoinGroupTableViewController();
    std::string className() const override { return "FriendListForJoinGroupTableViewController"; }
    std::optional<std::string> pageName() const override { return "邀请好友加入群页"; }
    void viewDidLoad() override;

    // Set by the opener.
    std::string groupId;
    std::weak_ptr<GroupMemberCollectionViewController> superViewController;

    void reloadFriendData();
    void joinGroup();
    void setRightBtnTitle();
    // A row's check box changed.
    void friendChecked(const std::string& friendId, bool checked);

    [[nodiscard]] const std::vector<std::shared_ptr<UserSeachEntry>>& friends() const {
        return rows_.records;
    }
    [[nodiscard]] const std::vector<std::string>& selectedFriendIDs() const { return selectedFriendIDs_; }
    [[nodiscard]] int64_t count() const { return count_; }
    [[nodiscard]] std::shared_ptr<ui::Button> rightBtn() const { return rightBtn_.lock(); }

  private:
    void friendsAnswered(const nlohmann::json& envelope);

    std::vector<std::string> selectedFriendIDs_;
    int64_t count_ = 0;
    std::weak_ptr<ui::Button> rightBtn_;
};
