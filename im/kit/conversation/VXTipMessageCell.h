#pragma once

#include <memory>
#include <optional>
#include <string>

#include "im/kit/conversation/VXAttributedLabel.h"
#include "im/kit/conversation/VXMessageBaseCell.h"
#include "im/kit/core/VXUserInfoLoader.h"

class VXDiscussionNotificationMessage;
class VXTipLabel;

// A notice that is nobody's message (discussion events, information notices): a small grey
// rounded label centred in the row, 10 points below the time stamp. A discussion notice names
// people by their cached names ("user<id>" until known) and is written again once a name
// arrives. Links and numbers in the notice are reported as the message cells report them.
//
// Main thread; a name loaded elsewhere reaches the label through the main queue.
class VXTipMessageCell : public VXMessageBaseCell,
                         public VXAttributedLabelDelegate,
                         public VXUserInfoLoaderObserver {
  public:
    explicit VXTipMessageCell(ui::Rect frame = {});
    ~VXTipMessageCell() override;
    std::string className() const override { return "VXTipMessageCell"; }

    [[nodiscard]] const std::shared_ptr<VXTipLabel>& tipMessageLabel() const { return tipMessageLabel_; }

    void setDataModel(const std::shared_ptr<VXMessageModel>& model) override;
    // The notice's text; requireUserInfo asks the app for unknown names (this cell observing),
    // else only the cache is read. Nothing for no notice or a type without a text.
    std::optional<std::string> formatDiscussionNotificationMessageContent(
        const std::shared_ptr<VXDiscussionNotificationMessage>& notice, bool requireUserInfo);

    void userInfoDidLoad(const base::Notification& notification) override;

    void attributedLabelDidSelectLinkWithURL(VXAttributedLabel& label, const std::string& url) override;
    void attributedLabelDidSelectLinkWithPhoneNumber(VXAttributedLabel& label,
                                                     const std::string& phoneNumber) override;
    void attributedLabelDidTapLabel(VXAttributedLabel& label, const std::string& content) override;

  private:
    // The label's frame for its text: measured in the tip font within the content width less
    // 60, 10 wider and 6 higher, centred, 10 down.
    void layoutTipLabel();

    std::shared_ptr<VXTipLabel> tipMessageLabel_;
};
