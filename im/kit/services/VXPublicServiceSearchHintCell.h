#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

class VXSearchItemView;

// The row under the search row while there are no results: it keeps a search row of its own
// frame that it never shows, so it shows nothing.
class VXPublicServiceSearchHintCell : public ui::TableViewCell {
  public:
    explicit VXPublicServiceSearchHintCell(ui::Rect frame);
    std::string className() const override { return "VXPublicServiceSearchHintCell"; }

    void setSearchKey(const std::string& key);
    [[nodiscard]] const std::shared_ptr<VXSearchItemView>& item() const { return item_; }

  private:
    std::shared_ptr<VXSearchItemView> item_;
};
