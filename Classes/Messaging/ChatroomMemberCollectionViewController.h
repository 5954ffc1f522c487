#pragma once

#include <string>

#include "platform/ui/ViewController.h"

// The member grid of a chat room, with the report and the owner's dismissal.
// A scene of the storyboard "KQChat"; its content comes with the friends-and-groups screens,
// until then it is an empty screen.
class ChatroomMemberCollectionViewController : public ui::ViewController {
  public:
    std::string className() const override { return "ChatroomMemberCollectionViewController"; }
    void viewDidLoad() override;
};
