#pragma once

#include <optional>
#include <string>

#include "platform/ui/ViewController.h"

// The page about one group: its portrait, name, members, category and introduction.
// A scene of the storyboard "KQChat"; its content comes with the friends-and-groups screens,
// until then it is an empty screen.
class GroupDetailsTableViewController : public ui::ViewController {
  public:
    std::string className() const override { return "GroupDetailsTableViewController"; }
    void viewDidLoad() override;

    // The group shown.
    std::string ID;
    // The signed-in user's standing in the group ("100" the owner); absent: an ordinary member.
    std::optional<std::string> purview;
    bool needRefresh = false;
};
