#pragma once

#include <string>

#include "platform/ui/ViewController.h"

// The chat tab's chat-room section: an ad banner above the industry categories of the chat rooms.
// A scene of the storyboard "KQChat"; its content comes with the friends-and-groups screens,
// until then it is an empty screen.
class ChatroomTypeListViewController : public ui::ViewController {
  public:
    std::string className() const override { return "ChatroomTypeListViewController"; }
    void viewDidLoad() override;
};
