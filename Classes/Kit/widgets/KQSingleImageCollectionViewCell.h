#pragma once

#include <memory>

#include "platform/ui/CollectionViewCell.h"

namespace ui {
class ImageView;
}

// A collection item showing one image; the storyboard prototype lays it out and fills the
// outlet.
class KQSingleImageCollectionViewCell : public ui::CollectionViewCell {
  public:
    using CollectionViewCell::CollectionViewCell;
    std::string className() const override { return "KQSingleImageCollectionViewCell"; }

    std::weak_ptr<ui::ImageView> imageView;
};
