#include "im/kit/conversation/VXMessageCellDelegate.h"

void VXMessageCellReportUrl(VXMessageCellDelegate* delegate, const std::string& url,
                            const std::shared_ptr<VXMessageModel>& model) {
    if (!delegate) return;
    if (auto* links = dynamic_cast<VXMessageCellUrlDelegate*>(delegate)) {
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
