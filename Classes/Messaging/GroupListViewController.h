#pragma once

#include <string>

#include "platform/ui/ViewController.h"

// The chat tab's group section: the signed-in user's groups, searching groups and applying to join.
// A scene of the storyboard "KQChat"; its content comes with the friends-and-groups screens,
// until then it is an empty screen.
class GroupListViewController : public ui::ViewController {
  public:
    std::string className() const override { return "GroupListViewController"; }
    void viewDidLoad() override;
};
