#pragma once

#include <memory>
#include <string>

#include "im/kit/conversation/VXMessageBaseCell.h"

class VXTipLabel;

// The divider where the unread messages begin: a centred one-line notice between two thin lines.
class VXOldMessageNotificationMessageCell : public VXMessageBaseCell {
  public:
    explicit VXOldMessageNotificationMessageCell(ui::Rect frame = {});
    std::string className() const override { return "VXOldMessageNotificationMessageCell"; }

    [[nodiscard]] const std::shared_ptr<VXTipLabel>& tipMessageLabel() const { return tipMessageLabel_; }
    [[nodiscard]] const std::shared_ptr<ui::View>& leftView() const { return leftView_; }
    [[nodiscard]] const std::shared_ptr<ui::View>& rightView() const { return rightView_; }

    void setDataModel(const std::shared_ptr<VXMessageModel>& model) override;
    // The width the label's text takes on one line in the system font 14.
    double labelWiden(const VXTipLabel& label) const;

  private:
    std::shared_ptr<VXTipLabel> tipMessageLabel_;
    std::shared_ptr<ui::View> leftView_;
    std::shared_ptr<ui::View> rightView_;
};
