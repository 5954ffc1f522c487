#pragma once

#include <memory>
#include <string>

#include "platform/ui/CollectionViewCell.h"

namespace ui {
class Label;
}

// One status tag in a grid or strip: its name, and an underline the feed's strip shows under
// the chosen tag.
class KQTagCell : public ui::CollectionViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "KQTagCell";

    explicit KQTagCell(ui::Rect frame = {});
    std::string className() const override { return "KQTagCell"; }

    [[nodiscard]] std::shared_ptr<ui::Label> textLabel() const { return textLabel_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::View> underline() const { return underline_.lock(); }

  private:
    std::weak_ptr<ui::Label> textLabel_;
    std::weak_ptr<ui::View> underline_;
};
