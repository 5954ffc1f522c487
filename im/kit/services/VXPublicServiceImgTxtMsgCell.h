#pragma once

#include <memory>
#include <string>

#include "im/kit/services/VXPublicServiceArticleCell.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// A public service's single article: a white card 24 points in from each side, 10 below the
// time stamp, holding the article's title, its send date, its 200-point picture, its digest
// and a read-all line with an arrow under a separator. A tap on the cell opens the article's
// address (when it has one) through the delegate, with the cell's model. Main thread only.
class VXPublicServiceImgTxtMsgCell : public VXPublicServiceArticleCell {
  public:
    explicit VXPublicServiceImgTxtMsgCell(ui::Rect frame = {});
    std::string className() const override { return "VXPublicServiceImgTxtMsgCell"; }

    void setDataModel(const std::shared_ptr<VXMessageModel>& model) override;

    // The row's height at width, without the time stamp: title (18), date (14), the 200-point
    // picture, digest (14) and the read-all line, with their gaps, and 10 below the card.
    static double getCellHeight(const VXMessageModel& model, double width);

    [[nodiscard]] const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    [[nodiscard]] const std::shared_ptr<ui::Label>& dateLabel() const { return dateLabel_; }
    [[nodiscard]] const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
    [[nodiscard]] const std::shared_ptr<ui::Label>& contentLabel() const { return contentLabel_; }
    [[nodiscard]] const std::shared_ptr<ui::View>& line() const { return line_; }
    [[nodiscard]] const std::shared_ptr<ui::Label>& readallLabel() const { return readallLabel_; }
    [[nodiscard]] const std::shared_ptr<ui::ImageView>& arrow() const { return arrow_; }

  protected:
    void tapped() override;

  private:
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Label> dateLabel_;
    std::shared_ptr<ui::ImageView> imageView_;
    std::shared_ptr<ui::Label> contentLabel_;
    std::shared_ptr<ui::View> line_;
    std::shared_ptr<ui::Label> readallLabel_;
    std::shared_ptr<ui::ImageView> arrow_;
};
