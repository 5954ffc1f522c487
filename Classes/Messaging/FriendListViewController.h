#pragma once

#include <string>

#include "platform/ui/ViewController.h"

// The chat tab's friend section: the service rows, the friends and the user search.
// A scene of the storyboard "KQChat"; its content comes with the friends-and-groups screens,
// until then it is an empty screen.
class FriendListViewController : public ui::ViewController {
  public:
    std::string className() const override { return "FriendListViewController"; }
    void viewDidLoad() override;
};
