#pragma once

#include <memory>
#include <string>

#include "im/kit/services/VXPublicServiceProfileBaseCell.h"

// A profile row of a title and a text of any length (introduction, business scope).
class VXPublicServiceProfilePlainCell : public VXPublicServiceProfileBaseCell {
  public:
    VXPublicServiceProfilePlainCell();
    std::string className() const override { return "VXPublicServiceProfilePlainCell"; }

    void setTitleContent(const std::string& title, const std::string& content);

    [[nodiscard]] const std::shared_ptr<ui::Label>& title() const { return title_; }
    [[nodiscard]] const std::shared_ptr<ui::Label>& content() const { return content_; }

  private:
    void setup();
    void updateFrame();

    std::shared_ptr<ui::Label> title_;
    std::shared_ptr<ui::Label> content_;
};
