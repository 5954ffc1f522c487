#pragma once

#include <string>

#include "im/kit/conversation/VXConversationViewController.h"

// The conversation with one public service: the kit's conversation screen, whose article
// cells report to it (it is their VXPublicServiceMessageCellDelegate), showing the unread
// count of the other conversations from the start and leaving in one step when its back
// button is pressed. The followed list and the service's profile push it.
class VXPublicServiceChatViewController : public VXConversationViewController {
  public:
    VXPublicServiceChatViewController() = default;
    VXPublicServiceChatViewController(unsigned conversationType, std::string targetId)
        : VXConversationViewController(conversationType, std::move(targetId)) {}
    std::string className() const override { return "VXPublicServiceChatViewController"; }

    void viewDidLoad() override;
    // The screen's clean-up, then it leaves (animated).
    void leftBarButtonItemPressed() override;
};
