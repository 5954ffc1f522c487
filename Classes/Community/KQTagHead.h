#pragma once

#include <memory>
#include <string>

#include "platform/ui/CollectionReusableView.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

// The header of a section of tag management: the section's title, a prompt saying how tags
// move (the user's own section only) and an edit button that stays hidden.
class KQTagHead : public ui::CollectionReusableView {
  public:
    static constexpr const char* kReuseIdentifier = "KQTagHead";
    static constexpr double kHeight = 40;
    static constexpr const char* kPrompt = "点击添加或移除，长按拖动排序";

    explicit KQTagHead(ui::Rect frame = {});
    std::string className() const override { return "KQTagHead"; }

    std::weak_ptr<ui::Label> titleLabel;
    std::weak_ptr<ui::Button> editBtn;
    std::weak_ptr<ui::Label> promptLabel;
};
