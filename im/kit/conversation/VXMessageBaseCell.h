#pragma once

#include <memory>
#include <string>
#include <vector>

#include "im/kit/conversation/VXMessageCellDelegate.h"
#include "im/kit/conversation/VXMessageModel.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/Font.h"

namespace base {
struct Notification;
}

class VXTipLabel;

// The root of every row of the conversation screen: the bound model, the delegate, the time
// stamp above the message (the top 30 points when shown) and the area below it
// (baseContentView). Listens for the screen's sending-state notification.
class VXMessageBaseCell : public ui::CollectionViewCell {
  public:
    explicit VXMessageBaseCell(ui::Rect frame = {});
    ~VXMessageBaseCell() override;
    std::string className() const override { return "VXMessageBaseCell"; }

    [[nodiscard]] std::shared_ptr<VXMessageCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VXMessageCellDelegate> delegate) { delegate_ = std::move(delegate); }

    // Made (and added to the content view) on first use.
    std::shared_ptr<VXTipLabel> messageTimeLabel();
    [[nodiscard]] bool hasMessageTimeLabel() const { return messageTimeLabel_ != nullptr; }

    [[nodiscard]] const std::shared_ptr<VXMessageModel>& model() const { return model_; }
    [[nodiscard]] const std::shared_ptr<ui::View>& baseContentView() const { return baseContentView_; }
    [[nodiscard]] unsigned messageDirection() const { return messageDirection_; }
    void setMessageDirection(unsigned direction) { messageDirection_ = direction; }
    [[nodiscard]] bool isDisplayMessageTime() const { return isDisplayMessageTime_; }
    [[nodiscard]] bool isDisplayReadStatus() const { return isDisplayReadStatus_; }
    void setIsDisplayReadStatus(bool display) { isDisplayReadStatus_ = display; }

    // Binds the model: direction and time flag, the time text (when shown), then the layout.
    // Subclasses call this first.
    virtual void setDataModel(const std::shared_ptr<VXMessageModel>& model);
    // The time label and baseContentView in the cell's bounds.
    void setBaseAutoLayout();
    // The time text (when shown) from the bound model's time, then the layout; again when the
    // bound message's send succeeds, whose time then turns into the service's.
    void refreshMessageTime();
    // The screen's sending-state notification (main queue); nothing in this class.
    virtual void messageCellUpdateSendingStatusEvent(const base::Notification& notification);

    // Text measured as the cells measure it: wrapped in maxSize's width (a height of 0 is
    // unbounded), line-fragment origin, font leading, last visible line truncated; empty: 0 x 0.
    static ui::Size measureText(const std::string& text, const ui::Font& font, ui::Size maxSize);

  protected:
    std::shared_ptr<VXMessageModel> model_;

  private:
    std::weak_ptr<VXMessageCellDelegate> delegate_;
    std::shared_ptr<VXTipLabel> messageTimeLabel_;
    std::shared_ptr<ui::View> baseContentView_;
    unsigned messageDirection_ = 0;
    bool isDisplayMessageTime_ = false;
    bool isDisplayReadStatus_ = false;
};
