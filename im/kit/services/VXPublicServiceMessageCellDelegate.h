#pragma once

#include <memory>
#include <string>

class VXMessageModel;

namespace ui {
class View;
}

// What a public service's article cell reports to the conversation screen. Every method is
// optional; the article cells send only the link of a tapped article.
class VXPublicServiceMessageCellDelegate {
  public:
    virtual ~VXPublicServiceMessageCellDelegate() = default;
    virtual void didTapPublicServiceMessageCell(const std::shared_ptr<VXMessageModel>&) {}
    // model: the card's message; none for a row of a card of several articles.
    virtual void didTapUrlInPublicServiceMessageCell(const std::string& url,
                                                     const std::shared_ptr<VXMessageModel>& model) {}
    virtual void didTapPhoneNumberInPublicServiceMessageCell(const std::string& phoneNumber,
                                                             const std::shared_ptr<VXMessageModel>& model) {}
    virtual void didLongTouchPublicServiceMessageCell(const std::shared_ptr<VXMessageModel>&,
                                                      const std::shared_ptr<ui::View>&) {}
    virtual void didTapPublicServiceMessageFailedStatusViewForResend(const std::shared_ptr<VXMessageModel>&) {
    }
};
