#include "im/kit/conversation/VXMessageCellDelegate.h"

#include "platform/base/Telephone.h"
#include "platform/ui/WebView.h"

void VXMessageCellReportUrl(VXMessageCellDelegate* delegate, const std::string& url,
                            const std::shared_ptr<VXMessageModel>& model) {
    if (!delegate) return;
    // A link comes from whoever wrote the message: only a web address is opened; a mail,
    // file or script address is a tap on the message.
    auto* links = dynamic_cast<VXMessageCellUrlDelegate*>(delegate);
    if (links && ui::WebView::isWebAddress(url)) {
        links->didTapUrlInMessageCell(url, model);
    } else {
        delegate->didTapMessageCell(model);
    }
}

void VXMessageCellReportPhoneNumber(VXMessageCellDelegate* delegate, const std::string& phoneNumber,
                                    const std::shared_ptr<VXMessageModel>& model) {
    if (!delegate) return;
    if (auto* numbers = dynamic_cast<VXMessageCellPhoneNumberDelegate*>(delegate)) {
        numbers->didTapPhoneNumberInMessageCell(phoneNumber, model);
    } else {
        delegate->didTapMessageCell(model);
    }
}

void VXMessageCellReportDetectedPhoneNumber(VXMessageCellDelegate* delegate, const std::string& number,
                                            const std::shared_ptr<VXMessageModel>& model) {
    if (!delegate) return;
    // Only the number's own characters follow the scheme.
    const auto tel = base::telephone::url(number);
    if (!tel) {
        delegate->didTapMessageCell(model);
        return;
    }
    VXMessageCellReportPhoneNumber(delegate, "tel://" + tel->substr(4), model);
}
