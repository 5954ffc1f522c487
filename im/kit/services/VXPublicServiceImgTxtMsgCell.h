#pragma once

#include <memory>
#include <string>

#include "im/kit/conversation/VXMessageBaseCell.h"
#include "im/kit/services/VXPublicServiceMessageCellDelegate.h"

namespace ui {
class Label;
class TapGestureRecognizer;
}  // namespace ui

// A public service's single article: a white card 24 points in from each side, 10 below the
// time stamp, headed by the article's title. A tap on the cell opens the article's address
// (when it has one) through the delegate, with the cell's model. Main thread only.
class VXPublicServiceImgTxtMsgCell : public VXMessageBaseCell {
  public:
    explicit VXPublicServiceImgTxtMsgCell(ui::Rect frame = {});
    std::string className() const override { return "VXPublicServiceImgTxtMsgCell"; }

    void setPublicServiceDelegate(std::weak_ptr<VXPublicServiceMessageCellDelegate> delegate) {
        publicServiceDelegate_ = std::move(delegate);
    }
    [[nodiscard]] std::shared_ptr<VXPublicServiceMessageCellDelegate> publicServiceDelegate() const {
        return publicServiceDelegate_.lock();
    }
    [[nodiscard]] const std::shared_ptr<ui::View>& container() const { return container_; }
    [[nodiscard]] const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }

    void setDataModel(const std::shared_ptr<VXMessageModel>& model) override;

    // The row's height at width, without the time stamp: title (18), date (14), the 200-point
    // picture, digest (14) and the read-all line, with their gaps, and 10 below the card.
    static double getCellHeight(const VXMessageModel& model, double width);

  private:
    void tapped();

    std::weak_ptr<VXPublicServiceMessageCellDelegate> publicServiceDelegate_;
    std::shared_ptr<ui::View> container_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::TapGestureRecognizer> tap_;
};
