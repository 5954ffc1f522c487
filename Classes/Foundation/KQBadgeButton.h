#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Button.h"

// The red badge of a tab: "." shows a 10 by 10 dot, a number other than 0 shows itself,
// anything else (none, "0", not a number) hides the badge. It never takes touches.
class KQBadgeButton : public ui::Button {
  public:
    static constexpr double kDotSize = 10;
    static constexpr double kTextPadding = 10;

    KQBadgeButton();
    static std::shared_ptr<KQBadgeButton> make();
    std::string className() const override { return "KQBadgeButton"; }

    [[nodiscard]] const std::optional<std::string>& badgeValue() const { return badgeValue_; }
    void setBadgeValue(std::optional<std::string> badgeValue);

  private:
    std::optional<std::string> badgeValue_;
};
