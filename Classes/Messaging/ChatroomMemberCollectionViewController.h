#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Messaging/ContactsRequests.h"
#include "Classes/Messaging/GroupMemberCollectionViewCell.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/CollectionViewController.h"

// The member grid of a chat room, all members in one answer; a member opens the details page
// prepared for a report from the room. The owner (purview 100) may dismiss the room, after a
// confirmation, and is taken back to the root; everybody else may report it, and is told it was
// received only when the service accepted it. A scene of the storyboard "KQChat". Main thread
// only.
class ChatroomMemberCollectionViewController : public ui::CollectionViewController,
                                               public ui::AlertViewDelegate {
  public:
    static constexpr const char* kOwnerPurview = "100";
    static constexpr const char* kDismissQuestion = "你确定解散该聊天室吗?";
    static constexpr const char* kReportedText = ContactsRequests::kReportedText;
    static constexpr const char* kMemberCellIdentifier = GroupMemberCollectionViewCell::kReuseIdentifier;

    ChatroomMemberCollectionViewController();
    std::string className() const override { return "ChatroomMemberCollectionViewController"; }
    std::optional<std::string> pageName() const override { return "聊天室成员列表页"; }
    void viewDidLoad() override;

    // The chat room shown, and its name.
    std::string ChatroomID;
    std::string ChatroomName;
    // The signed-in user's standing in the room; absent: an ordinary member.
    std::optional<std::string> purview;

    // The member entries of the last accepted load, in answer order.
    [[nodiscard]] const std::vector<nlohmann::json>& members() const { return members_; }
    [[nodiscard]] bool isOwner() const;

    void loadGroupMembers();
    void rightBarButtonItemClicked();
    void reportBtnClick();

    int collectionViewNumberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(
        ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView& collectionView,
                                                const ui::IndexPath& indexPath) override;
    void clickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;

  private:
    void dismissRoom();
    void membersAnswered(const nlohmann::json& envelope);
    void endRefreshing();

    std::vector<nlohmann::json> members_;
};
