#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Messaging/GroupMemberCollectionViewCell.h"
#include "platform/ui/CollectionViewController.h"

class GroupDetailsTableViewController;

// A group's members, all in one answer, as a grid of tiles; a tile opens the member's details
// page prepared for a report from the group. The owner (purview 100) gets two tiles more after
// the members: "+" opens the picker of friends to add, "-" turns on removal mode, in which every
// tile but the creator's shows its remove button and the Done item turns it off again. A removal
// empties the grid at once, reloads it and marks the details page for reloading; so does the
// grid's return after the picker added members. A scene of the storyboard "KQChat". Main
// thread only.
class GroupMemberCollectionViewController : public ui::CollectionViewController,
                                            public GroupMemberCollectionViewCellDelegate {
  public:
    static constexpr const char* kOwnerPurview = "100";
    static constexpr const char* kAddCellIdentifier = "+Cell";
    static constexpr const char* kRemoveCellIdentifier = "-Cell";
    static constexpr const char* kGroupReportFrom = "1";

    GroupMemberCollectionViewController();
    std::string className() const override { return "GroupMemberCollectionViewController"; }
    std::optional<std::string> pageName() const override { return "群成员列表页"; }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Set by the opener: the group, the signed-in user's standing in it, its creator, and the
    // details page that opened the grid.
    std::string ID;
    std::optional<std::string> purview;
    std::string createID;
    std::weak_ptr<GroupDetailsTableViewController> superViewController;

    // The members changed elsewhere: reload them when the grid shows again.
    bool needRefresh = false;

    // The member records of the last accepted load, in answer order.
    [[nodiscard]] const std::vector<nlohmann::json>& members() const { return members_; }
    [[nodiscard]] bool isDeleteStatus() const { return isDeleteStatus_; }
    [[nodiscard]] bool isOwner() const;

    void loadGroupMembers();
    void deleteGroupMember(const std::string& userId) override;
    // Removal mode off.
    void Done();

    int collectionViewNumberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(
        ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView& collectionView,
                                                const ui::IndexPath& indexPath) override;

  private:
    // Whether the owner's two extra tiles follow the members.
    [[nodiscard]] bool showsExtraTiles() const;
    void startDeleteStatus();
    void addMembers();
    void openMember(const nlohmann::json& member);
    void markDetailsForRefresh();
    void membersAnswered(const nlohmann::json& envelope);
    void endRefreshing();

    std::vector<nlohmann::json> members_;
    bool isDeleteStatus_ = false;
};
