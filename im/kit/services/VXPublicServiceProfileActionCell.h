#pragma once

#include <functional>
#include <memory>
#include <string>

#include "im/kit/services/VXPublicServiceProfileBaseCell.h"

namespace ui {
class Button;
}

// A profile row of one wide coloured button (follow, enter, unfollow) that acts as soon as the
// finger touches it.
class VXPublicServiceProfileActionCell : public VXPublicServiceProfileBaseCell {
  public:
    static constexpr double kButtonHeight = 40;

    VXPublicServiceProfileActionCell();
    std::string className() const override { return "VXPublicServiceProfileActionCell"; }

    void setTitleTextAndBackgroundColor(const std::string& title, const ui::Color& color);
    void setOnClickEvent(std::function<void()> onClickEvent) { onClickEvent_ = std::move(onClickEvent); }

    [[nodiscard]] const std::shared_ptr<ui::Button>& button() const { return button_; }
    // The button's touch-down handler.
    void onButtonPushDown();

  private:
    void setup();
    void updateFrame();

    std::function<void()> onClickEvent_;
    std::shared_ptr<ui::Button> button_;
};
