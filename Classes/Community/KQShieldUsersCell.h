#pragma once

#include <memory>
#include <string>

#include "Classes/Community/KQShieldUsersModel.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

// A row of the blocked users: circular portrait, name, signature and the button that lifts the
// block. The button turns selected ("已取消屏蔽") only when the backend accepts the lift; a
// refusal shows its message and a failed call the no-network notice, and the button stays, so
// the user can try again. A selected button, or one whose request runs, sends nothing.
class KQShieldUsersCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "KQShieldUsersCell";
    static constexpr double kRowHeight = 70;
    static constexpr const char* kShieldTitle = "取消屏蔽";
    static constexpr const char* kLiftedTitle = "已取消屏蔽";
    static constexpr const char* kBusyText = "正在取消屏蔽";

    KQShieldUsersCell();
    // A new row with its button's action bound.
    static std::shared_ptr<KQShieldUsersCell> make();
    std::string className() const override { return "KQShieldUsersCell"; }

    // Keeps the record and fills the portrait, the name and the signature from it.
    void setModel(std::shared_ptr<KQShieldUsersModel> model);
    [[nodiscard]] const std::shared_ptr<KQShieldUsersModel>& model() const { return model_; }

    // The button's action: lifts the row's block.
    void btnClick();
    void layoutSubviews() override;

    std::weak_ptr<ui::ImageView> icon;
    std::weak_ptr<ui::Label> name;
    std::weak_ptr<ui::Label> signure;
    std::weak_ptr<ui::Button> shieldBtn;

  private:
    std::shared_ptr<KQShieldUsersModel> model_;
};
