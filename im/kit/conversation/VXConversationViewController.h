#pragma once

#include <string>

#include "im/client/VXMessagingTypes.h"
#include "platform/ui/ViewController.h"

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

  private:
    unsigned conversationType_ = 0;
    std::string targetId_;
};
