#pragma once

#include <memory>
#include <string>

#include "platform/ui/CollectionViewCell.h"

namespace ui {
class Label;
}

// One hot name of the search tab's hot list: the name on a light rounded tile.
class KQHotPositionCollectionViewCell : public ui::CollectionViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "coll";

    explicit KQHotPositionCollectionViewCell(ui::Rect frame = {});
    std::string className() const override { return "KQHotPositionCollectionViewCell"; }

    [[nodiscard]] std::shared_ptr<ui::Label> textLabel() const { return textLabel_.lock(); }

  private:
    std::weak_ptr<ui::Label> textLabel_;
};
