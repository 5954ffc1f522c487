#pragma once

#include <memory>
#include <string>
#include <vector>

#include "im/client/VXUserInfo.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

class VXConversationSettingTableViewHeader;
class VXConversationSettingTableViewHeaderItem;

// What the member grid reports; every method may be left as it is.
class VXConversationSettingTableViewHeaderDelegate {
  public:
    virtual ~VXConversationSettingTableViewHeaderDelegate() = default;
    // The add or delete item was tapped (a member's own tap goes to didTipHeaderClicked).
    virtual void settingTableViewHeader(VXConversationSettingTableViewHeader& header,
                                        const ui::IndexPath& indexPathOfSelectedItem,
                                        const std::vector<std::shared_ptr<VXUserInfo>>& allTheSeletedUsers) {}
    // A member was removed through its delete badge; indexPath is where it stood.
    virtual void deleteTipButtonClicked(const ui::IndexPath& indexPath) {}
    // A member was tapped outside delete mode.
    virtual void didTipHeaderClicked(const std::string& userId) {}
};

class VXConversationSettingTableViewHeaderItemDelegate {
  public:
    virtual ~VXConversationSettingTableViewHeaderItemDelegate() = default;
    virtual void deleteTipButtonClicked(VXConversationSettingTableViewHeaderItem& item) = 0;
};

// One item of the member grid: a portrait, a title under it and the delete badge at its top left.
class VXConversationSettingTableViewHeaderItem : public ui::CollectionViewCell {
  public:
    static constexpr double kLongPressDuration = 0.28;

    explicit VXConversationSettingTableViewHeaderItem(ui::Rect frame = {});
    std::string className() const override { return "VXConversationSettingTableViewHeaderItem"; }

    std::shared_ptr<ui::ImageView> ivAva;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Button> btnImg;
    std::string userId;
    std::weak_ptr<VXConversationSettingTableViewHeaderItemDelegate> delegate;

    // The badge's action.
    void deleteItem();

    // The member gestures (long press into delete mode, tap) are given once per item, whatever
    // row it shows later; the delete item has the long press alone. Empty until given.
    std::shared_ptr<ui::LongPressGestureRecognizer> longPress;
    std::shared_ptr<ui::TapGestureRecognizer> tap;
    // Keeps the tap from ending a touch the long press already took.
    std::shared_ptr<ui::GestureRecognizerDelegate> tapGate;
};

// The members as a grid of portraits, with an add item and (when deleting is allowed) a delete
// item after them. Its own data source and delegate: make it with make().
class VXConversationSettingTableViewHeader : public ui::CollectionView,
                                             public ui::CollectionViewDataSource,
                                             public ui::CollectionViewDelegateFlowLayout,
                                             public VXConversationSettingTableViewHeaderItemDelegate {
  public:
    static constexpr const char* kItemIdentifier = "VXConversationSettingTableViewHeaderItem";
    static constexpr ui::Size kItemSize{56, 76};

    static std::shared_ptr<VXConversationSettingTableViewHeader> make();
    VXConversationSettingTableViewHeader();
    std::string className() const override { return "VXConversationSettingTableViewHeader"; }

    bool showDeleteTip = false;
    bool isAllowedDeleteMember = false;
    bool isAllowedInviteMember = true;
    std::weak_ptr<VXConversationSettingTableViewHeaderDelegate> settingTableViewHeaderDelegate;
    std::vector<std::shared_ptr<VXUserInfo>>& users() { return users_; }
    void setUsers(std::vector<std::shared_ptr<VXUserInfo>> users) { users_ = std::move(users); }

    // Gesture actions: a long press enters delete mode when deleting is allowed; a tap leaves
    // it, or outside it reports the tapped member.
    void showDeleteTipFor(ui::GestureRecognizer& gesture);
    void hidesDeleteTip(ui::GestureRecognizer& gesture);

    // --- Data source, layout and item delegate.
    int collectionViewNumberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(
        ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView& collectionView,
                                                const ui::IndexPath& indexPath) override;
    std::optional<ui::Size> collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                       ui::CollectionViewLayout& layout,
                                                                       const ui::IndexPath& indexPath) override;
    void deleteTipButtonClicked(VXConversationSettingTableViewHeaderItem& item) override;

  private:
    std::vector<std::shared_ptr<VXUserInfo>> users_;
};
