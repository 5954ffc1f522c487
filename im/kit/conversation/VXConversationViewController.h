#pragma once

#include <string>

#include "platform/ui/ViewController.h"

// The kinds of conversation the kit opens.
enum VXConversationType : unsigned {
    VXConversationTypePrivate = 1,  // one to one
    VXConversationTypeDiscussion = 2,
    VXConversationTypeGroup = 3,
    VXConversationTypeChatroom = 4,
    VXConversationTypeCustomerService = 5,
    VXConversationTypeSystem = 6,
};

// The kit's conversation screen with one user or group: made plainly, told the conversation's
// type, the other side's id and the title, then pushed. Its history and input bar come with the
// kit's screens; until then it shows its title over an empty screen.
class VXConversationViewController : public ui::ViewController {
  public:
    std::string className() const override { return "VXConversationViewController"; }
    void viewDidLoad() override;

    [[nodiscard]] unsigned conversationType() const { return conversationType_; }
    void setConversationType(unsigned type) { conversationType_ = type; }
    [[nodiscard]] const std::string& targetId() const { return targetId_; }
    void setTargetId(const std::string& targetId) { targetId_ = targetId; }
    // The other side's name as the conversation shows it.
    [[nodiscard]] const std::string& userName() const { return userName_; }
    void setUserName(const std::string& userName) { userName_ = userName; }

  private:
    unsigned conversationType_ = 0;
    std::string targetId_;
    std::string userName_;
};
