#pragma once

#include <memory>
#include <string>

#include "im/kit/conversation/VXMessageBaseCell.h"
#include "im/kit/services/VXPublicServiceMessageCellDelegate.h"

namespace ui {
class TapGestureRecognizer;
}  // namespace ui

// What both article cells of a public service share: the white card (container) in the
// content area, the delegate that hears of taps, and one tap handler however often the cell
// is bound. Main thread only.
class VXPublicServiceArticleCell : public VXMessageBaseCell {
  public:
    explicit VXPublicServiceArticleCell(ui::Rect frame = {});
    std::string className() const override { return "VXPublicServiceArticleCell"; }

    virtual void setPublicServiceDelegate(std::weak_ptr<VXPublicServiceMessageCellDelegate> delegate) {
        publicServiceDelegate_ = std::move(delegate);
    }
    [[nodiscard]] std::shared_ptr<VXPublicServiceMessageCellDelegate> publicServiceDelegate() const {
        return publicServiceDelegate_.lock();
    }
    [[nodiscard]] const std::shared_ptr<ui::View>& container() const { return container_; }

    // Binds the model and makes sure a tap on the cell reaches tapped().
    void setDataModel(const std::shared_ptr<VXMessageModel>& model) override;

  protected:
    // A finished tap on the cell.
    virtual void tapped() = 0;

  private:
    std::weak_ptr<VXPublicServiceMessageCellDelegate> publicServiceDelegate_;
    std::shared_ptr<ui::View> container_;
    std::shared_ptr<ui::TapGestureRecognizer> tap_;
};
