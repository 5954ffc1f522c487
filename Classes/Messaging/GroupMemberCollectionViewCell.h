#pragma once

#include <memory>
#include <string>

#include "platform/ui/AlertView.h"
#include "platform/ui/CollectionViewCell.h"

namespace ui {
class Button;
class CollectionView;
class CollectionViewFlowLayout;
class ImageView;
class Label;
}  // namespace ui

// Told by a member tile that its member is to be removed.
class GroupMemberCollectionViewCellDelegate {
  public:
    virtual ~GroupMemberCollectionViewCellDelegate() = default;
    virtual void deleteGroupMember(const std::string& userId) = 0;
};

// A member's tile in the member grids of groups and chat rooms: round portrait over the name,
// and in its upper right corner the remove button, hidden unless the grid shows it. The button
// asks for confirmation first; only "确定" tells the delegate, with the member the tile showed
// when the button was pressed (a tile rebound meanwhile removes nobody else). Main thread only.
class GroupMemberCollectionViewCell : public ui::CollectionViewCell, public ui::AlertViewDelegate {
  public:
    static constexpr const char* kReuseIdentifier = "GroupMemberCollectionViewCell";
    static constexpr const char* kDeleteQuestion = "你确定踢出该成员吗?";
    static constexpr double kWidth = 70;
    static constexpr double kHeight = 90;
    static constexpr double kPortrait = 50;
    static constexpr double kPortraitTop = 8;
    static constexpr double kDeleteButton = 24;

    static std::shared_ptr<GroupMemberCollectionViewCell> make();
    static void registerWithCollection(ui::CollectionView& collection);
    // The layout of a grid of these tiles.
    static std::shared_ptr<ui::CollectionViewFlowLayout> gridLayout();
    std::string className() const override { return "GroupMemberCollectionViewCell"; }

    std::weak_ptr<GroupMemberCollectionViewCellDelegate> delegate;
    // The member shown.
    std::string userId;

    [[nodiscard]] std::shared_ptr<ui::ImageView> imgView() const { return imgView_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> nameLab() const { return nameLab_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> delBtn() const { return delBtn_.lock(); }

    // Shows the member: the portrait from headPath (nothing until it loads), the name.
    void show(const std::string& memberId, const std::string& name, const std::string& headPath);

    void delBtnClick();
    void clickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;

  private:
    void build();

    std::weak_ptr<ui::ImageView> imgView_;
    std::weak_ptr<ui::Label> nameLab_;
    std::weak_ptr<ui::Button> delBtn_;
    // The member whose removal the open confirmation asks about.
    std::string confirming_;
};
