#pragma once

#include <memory>
#include <string>

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/LayoutConstraints.h"

namespace ui {
class Image;
class ImageView;
class Label;
}  // namespace ui

// One function of the plugin board: an icon, a title and the view's tag as the action code.
// The board keeps one instance per function as its record and uses the same class as its cell,
// copying the record's title, image and tag into the cell it shows.
class VXPluginBoardItem : public ui::CollectionViewCell {
  public:
    static constexpr double kImageSize = 60;

    explicit VXPluginBoardItem(ui::Rect frame = {});
    VXPluginBoardItem(std::string title, std::shared_ptr<const ui::Image> image, int tag);
    std::string className() const override { return "VXPluginBoardItem"; }

    [[nodiscard]] const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    [[nodiscard]] const std::shared_ptr<const ui::Image>& image() const { return image_; }
    void setImage(std::shared_ptr<const ui::Image> image) { image_ = std::move(image); }

    // Builds the rounded tile with the icon on top and the title below in an emptied content
    // view, then places them.
    void layoutSubviews() override;

  private:
    void buildContent();

    std::string title_;
    std::shared_ptr<const ui::Image> image_;
    ui::LayoutConstraints contentConstraints_;
};
