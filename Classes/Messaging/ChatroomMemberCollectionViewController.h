#pragma once

#include <optional>
#include <string>

#include "platform/ui/ViewController.h"

// The member grid of a chat room, with the report and the owner's dismissal.
// A scene of the storyboard "KQChat"; its content comes with the friends-and-groups screens,
// until then it is an empty screen.
class ChatroomMemberCollectionViewController : public ui::ViewController {
  public:
    std::string className() const override { return "ChatroomMemberCollectionViewController"; }
    void viewDidLoad() override;

    // The chat room shown, and its name.
    std::string ChatroomID;
    std::string ChatroomName;
    // The signed-in user's standing in the room; absent: an ordinary member.
    std::optional<std::string> purview;
};
