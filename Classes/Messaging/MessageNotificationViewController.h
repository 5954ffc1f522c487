#pragma once

#include <string>

#include "platform/ui/ViewController.h"

// The friend and join requests waiting for the signed-in user's answer.
class MessageNotificationViewController : public ui::ViewController {
  public:
    std::string className() const override { return "MessageNotificationViewController"; }

    // Open on the join requests instead of the friend requests.
    bool defaultSelectedGroupNoticeBtn = false;
};
