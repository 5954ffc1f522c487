#pragma once

#include <string>

#include "platform/ui/ViewController.h"

// The form that creates a chat room: a name, a category and a description.
// A scene of the storyboard "KQChat"; its content comes with the friends-and-groups screens,
// until then it is an empty screen.
class CreateChatroomTableViewController : public ui::ViewController {
  public:
    std::string className() const override { return "CreateChatroomTableViewController"; }
    void viewDidLoad() override;
};
