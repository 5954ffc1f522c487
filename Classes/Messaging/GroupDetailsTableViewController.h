#pragma once

#include <string>

#include "platform/ui/ViewController.h"

// The page about one group: its portrait, name, members, category and introduction.
// A scene of the storyboard "KQChat"; its content comes with the friends-and-groups screens,
// until then it is an empty screen.
class GroupDetailsTableViewController : public ui::ViewController {
  public:
    std::string className() const override { return "GroupDetailsTableViewController"; }
    void viewDidLoad() override;
};
