#pragma once

#include <memory>
#include <string>

#include "im/kit/conversation/VXMessageBaseCell.h"

class VXTipLabel;

// Stands in for a message whose content has no cell of its own: one centred grey notice.
class VXUnknownMessageCell : public VXMessageBaseCell {
  public:
    explicit VXUnknownMessageCell(ui::Rect frame = {});
    std::string className() const override { return "VXUnknownMessageCell"; }

    [[nodiscard]] const std::shared_ptr<VXTipLabel>& messageLabel() const { return messageLabel_; }
    void setDataModel(const std::shared_ptr<VXMessageModel>& model) override;

  private:
    std::shared_ptr<VXTipLabel> messageLabel_;
};
