#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Nib.h"
#include "platform/ui/View.h"

namespace ui {
class Button;
}
class KQExchangeImageTitleButton;

// The "通知" notification button of a navigation bar's right item, with a round count badge
// beside it. It comes from the nib "KQRightBarButtonView" (loadFromNib()).
class KQRightBarButtonView : public ui::View, public ui::NibAwaking {
  public:
    static constexpr const char* kNibName = "KQRightBarButtonView";
    static constexpr double kBadgeCornerRadius = 8;

    using ui::View::View;
    std::string className() const override { return "KQRightBarButtonView"; }

    // Registers the nib's layout (idempotent) and loads it.
    [[nodiscard]] static std::shared_ptr<KQRightBarButtonView> loadFromNib();

    [[nodiscard]] std::shared_ptr<KQExchangeImageTitleButton> button() const { return button_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> badgeNumBtn() const { return badgeNumBtn_.lock(); }
    [[nodiscard]] const std::optional<std::string>& badgeNumStr() const { return badgeNumStr_; }
    void setBadgeNumStr(std::optional<std::string> badgeNumStr);

    void awakeFromNib() override;
    // The button's action; the screens that install this view give it its meaning.
    void btnClick() {}

  private:
    friend struct KQRightBarButtonViewNib;
    std::weak_ptr<KQExchangeImageTitleButton> button_;
    std::weak_ptr<ui::Button> badgeNumBtn_;
    std::optional<std::string> badgeNumStr_;
};
