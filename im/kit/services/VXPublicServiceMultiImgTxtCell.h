#pragma once

#include <memory>
#include <string>

#include "im/kit/conversation/VXMessageBaseCell.h"
#include "im/kit/services/VXPublicServiceMessageCellDelegate.h"

class VXPublicServiceMultiRichContentMessage;

namespace ui {
class Label;
class TapGestureRecognizer;
}  // namespace ui

// A public service's card of several articles, 24 points in from each side and 5 below the
// time stamp, headed by the first article's title. A tap opens the first article's address
// (when it has one) through the delegate, without a model. Main thread only.
class VXPublicServiceMultiImgTxtCell : public VXMessageBaseCell {
  public:
    explicit VXPublicServiceMultiImgTxtCell(ui::Rect frame = {});
    std::string className() const override { return "VXPublicServiceMultiImgTxtCell"; }

    void setPublicServiceDelegate(std::weak_ptr<VXPublicServiceMessageCellDelegate> delegate) {
        publicServiceDelegate_ = std::move(delegate);
    }
    [[nodiscard]] std::shared_ptr<VXPublicServiceMessageCellDelegate> publicServiceDelegate() const {
        return publicServiceDelegate_.lock();
    }
    [[nodiscard]] const std::shared_ptr<ui::View>& container() const { return container_; }
    [[nodiscard]] const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }

    void setDataModel(const std::shared_ptr<VXMessageModel>& model) override;

    // The card's height at width: 175 for the first article and 65 for each further one; 0
    // without articles.
    static double getCellHeight(const VXPublicServiceMultiRichContentMessage& content, double width);

  private:
    void tapped();

    std::weak_ptr<VXPublicServiceMessageCellDelegate> publicServiceDelegate_;
    std::shared_ptr<ui::View> container_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::TapGestureRecognizer> tap_;
};
