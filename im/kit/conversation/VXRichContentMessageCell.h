#pragma once

#include <memory>
#include <string>

#include "im/kit/conversation/VXMessageCell.h"

namespace ui {
class GestureRecognizer;
class ImageView;
}  // namespace ui

class VXAttributedLabel;

// An article message: a white rounded card with a bold title, a 60 x 60 picture and a digest;
// a tap opens the article's link.
class VXRichContentMessageCell : public VXMessageCell {
  public:
    // The picture's side, in points: it is decoded for this box.
    static constexpr double kRichContentPictureSide = 60;

    explicit VXRichContentMessageCell(ui::Rect frame = {});
    std::string className() const override { return "VXRichContentMessageCell"; }

    [[nodiscard]] const std::shared_ptr<ui::ImageView>& bubbleBackgroundView() const {
        return bubbleBackgroundView_;
    }
    [[nodiscard]] const std::shared_ptr<ui::ImageView>& richContentImageView() const {
        return richContentImageView_;
    }
    [[nodiscard]] const std::shared_ptr<VXAttributedLabel>& digestLabel() const { return digestLabel_; }
    [[nodiscard]] const std::shared_ptr<VXAttributedLabel>& titleLabel() const { return titleLabel_; }
    // The picture's address as last asked for.
    [[nodiscard]] const std::string& richContentImageURL() const { return richContentImageURL_; }

    void setDataModel(const std::shared_ptr<VXMessageModel>& model) override;
    // A tap on the card (acts when it has ended): the link, else a body tap.
    void tapBubbleBackgroundViewEvent(ui::GestureRecognizer& recognizer);
    void longPressed(ui::GestureRecognizer& recognizer);
    void tapMessage();

  private:
    std::shared_ptr<ui::ImageView> bubbleBackgroundView_;
    std::shared_ptr<ui::ImageView> richContentImageView_;
    std::shared_ptr<VXAttributedLabel> digestLabel_;
    std::shared_ptr<VXAttributedLabel> titleLabel_;
    std::string richContentImageURL_;
};
