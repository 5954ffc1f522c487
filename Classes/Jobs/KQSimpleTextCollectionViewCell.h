#pragma once

#include <memory>
#include <string>

#include "platform/ui/CollectionViewCell.h"

namespace ui {
class Label;
}

// One welfare tag of the position tab: its text in the system font of 13 points on a light
// rounded tile.
class KQSimpleTextCollectionViewCell : public ui::CollectionViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "KQSimpleTextCollectionViewCell";

    explicit KQSimpleTextCollectionViewCell(ui::Rect frame = {});
    std::string className() const override { return "KQSimpleTextCollectionViewCell"; }

    [[nodiscard]] std::shared_ptr<ui::Label> textLabel() const { return textLabel_.lock(); }

  private:
    std::weak_ptr<ui::Label> textLabel_;
};
