#pragma once

#include <string>

#include "platform/ui/TableViewCell.h"

// A row of the album list: the album's poster at the row's left edge, its name 12 points to
// the right of the poster.
class VXAlbumListCell : public ui::TableViewCell {
  public:
    static constexpr double kTextGap = 12;

    using ui::TableViewCell::TableViewCell;
    std::string className() const override { return "VXAlbumListCell"; }

    void layoutSubviews() override;
};
