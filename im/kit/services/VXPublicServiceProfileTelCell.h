#pragma once

#include <memory>
#include <string>

#include "im/kit/services/VXPublicServiceProfileBaseCell.h"

// A profile row of the service's telephone number, right-aligned; a tap dials it. Only the
// number's digits, "+", "-" and blanks reach the dialler, and a text without a digit dials
// nothing.
class VXPublicServiceProfileTelCell : public VXPublicServiceProfileBaseCell {
  public:
    VXPublicServiceProfileTelCell();
    std::string className() const override { return "VXPublicServiceProfileTelCell"; }

    void setTitleContent(const std::string& title, const std::string& content);

    [[nodiscard]] const std::shared_ptr<ui::Label>& title() const { return title_; }
    [[nodiscard]] const std::shared_ptr<ui::Label>& content() const { return content_; }
    // The tap's handler.
    void onTel();

  private:
    void setup();
    void updateFrame();

    std::shared_ptr<ui::Label> title_;
    std::shared_ptr<ui::Label> content_;
};
