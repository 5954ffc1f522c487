#pragma once

#include <memory>
#include <string>

#include "im/kit/conversation/VXMessageCell.h"

namespace ui {
class ImageView;
class Label;
class GestureRecognizer;
}  // namespace ui

// A location message: the map snapshot (180 x 103.5, "default_location" without one) in the chat
// bubble with the place name on a dark strip along its bottom. A tap asks the delegate to open
// the place, a long press for the message menu.
class VXLocationMessageCell : public VXMessageCell {
  public:
    static constexpr double kPictureWidth = 180;
    static constexpr double kPictureHeight = 103.5;

    explicit VXLocationMessageCell(ui::Rect frame = {});
    std::string className() const override { return "VXLocationMessageCell"; }

    [[nodiscard]] const std::shared_ptr<ui::ImageView>& bubbleBackgroundView() const { return bubbleBackgroundView_; }
    [[nodiscard]] const std::shared_ptr<ui::ImageView>& pictureView() const { return pictureView_; }
    [[nodiscard]] const std::shared_ptr<ui::Label>& locationNameLabel() const { return locationNameLabel_; }

    void setDataModel(const std::shared_ptr<VXMessageModel>& model) override;
    void tapPicture();
    void longPressed(const ui::GestureRecognizer& recognizer);
    // Hooks for subclasses; setAutoLayout runs at the end of each binding.
    virtual void setAutoLayout() {}
    virtual void msgStatusViewTapEventHandler() {}

  private:
    void initialize();

    std::shared_ptr<ui::ImageView> bubbleBackgroundView_;
    std::shared_ptr<ui::ImageView> pictureView_;
    std::shared_ptr<ui::Label> locationNameLabel_;
};
