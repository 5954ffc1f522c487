#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Classes/Community/KQFocusAndFansModel.h"
#include "Classes/Kit/categories/UIImageView+KQLoadeRemoteImage.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

// A row of the follow and fans lists: circular portrait, name, level, signature, and a state
// button by the viewer's relation (isAttention "0" none, "1" "添加" follows, "2" "删除" and
// "3" "互粉" unfollow after a confirmation). A follow or unfollow changes the record, the
// button and, through changeStateBlock, the list's rows of the same `id` only when the backend
// accepts it ("1") and names the new relation (`isAttention`); otherwise the row stays and the
// answer's message or the no-network notice says why. While a request for the row's user runs,
// the button sends nothing more.
class KQFocusAndFansCell : public ui::TableViewCell, public ui::ActionSheetDelegate {
  public:
    static constexpr const char* kReuseIdentifier = "KQFocusAndFansCell";
    static constexpr double kRowHeight = 70;
    static constexpr const char* kAddTitle = "添加";
    static constexpr const char* kDeleteTitle = "删除";
    static constexpr const char* kMutualTitle = "互粉";
    static constexpr const char* kConfirmTitle = "确定不再关注此人？";
    static constexpr const char* kCancelTitle = "取消";
    static constexpr const char* kConfirmButtonTitle = "确定";
    static constexpr const char* kFollowBusyText = "正在关注";
    static constexpr const char* kUnfollowBusyText = "正在取消关注";

    using ChangeStateBlock = std::function<void(const std::shared_ptr<KQFocusAndFansModel>& model)>;

    KQFocusAndFansCell();
    // A new row with its button's action bound.
    static std::shared_ptr<KQFocusAndFansCell> make();
    std::string className() const override { return "KQFocusAndFansCell"; }

    // Keeps the record (shared with the list) and fills every view of the row from it; whose
    // portrait it is (the list's tab: persons or companies) chooses the placeholder.
    void setModel(std::shared_ptr<KQFocusAndFansModel> model,
                  KQLoadeRemoteImage::PictureOf whose = KQLoadeRemoteImage::PictureOf::Person);
    [[nodiscard]] const std::shared_ptr<KQFocusAndFansModel>& model() const { return model_; }
    // Called after an accepted follow or unfollow with the record, its isAttention replaced.
    void setChangeStateBlock(ChangeStateBlock block) { changeStateBlock_ = std::move(block); }

    // The state button's action: "1" follows, "2" and "3" ask before unfollowing.
    void stateBtnClick();
    void clickedButtonAtIndex(ui::ActionSheet& actionSheet, int buttonIndex) override;
    void layoutSubviews() override;

    std::weak_ptr<ui::Button> icon;
    std::weak_ptr<ui::Label> name;
    std::weak_ptr<ui::Label> levelName;
    std::weak_ptr<ui::Label> signature;
    std::weak_ptr<ui::View> stateView;
    std::weak_ptr<ui::Button> stateBtn;

  private:
    void addAttention();
    void removeAttention();
    void confirmRemoveAttention();
    void sendAttention(const std::shared_ptr<KQFocusAndFansModel>& model, bool follow);
    void showState(const std::string& isAttention);

    std::shared_ptr<KQFocusAndFansModel> model_;
    // The record whose unfollow the open sheet asks about.
    std::shared_ptr<KQFocusAndFansModel> unfollowAsked_;
    ChangeStateBlock changeStateBlock_;
};
