#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/LayoutConstraints.h"

namespace ui {
class Image;
class ImageView;
}  // namespace ui

// A photo of the picker's grid: the thumbnail filling the cell and, in its bottom right
// corner, a 22-point check mark showing whether the photo is chosen.
class VXImagePickerCollectionViewCell : public ui::CollectionViewCell {
  public:
    static constexpr double kCheckMarkSide = 22;
    static constexpr double kCheckMarkAlpha = 0.65;

    explicit VXImagePickerCollectionViewCell(ui::Rect frame = {});
    std::string className() const override { return "VXImagePickerCollectionViewCell"; }

    // The picker's check mark, ticked or not.
    static std::shared_ptr<const ui::Image> checkMark(bool selected);

    [[nodiscard]] const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
    [[nodiscard]] const std::shared_ptr<ui::ImageView>& selectImage() const { return selectImage_; }
    std::vector<ui::LayoutConstraints::Id> vConstraints;
    std::vector<ui::LayoutConstraints::Id> hConstraints;

    void setSelected(bool selected) override;
    void layoutSubviews() override;

  private:
    std::shared_ptr<ui::ImageView> imageView_;
    std::shared_ptr<ui::ImageView> selectImage_;
    ui::LayoutConstraints constraints_;
};
