#pragma once

#include <string>

#include "platform/ui/ViewController.h"

// A group's members. Screens that change the members mark it for reloading with needRefresh.
class GroupMemberCollectionViewController : public ui::ViewController {
  public:
    std::string className() const override { return "GroupMemberCollectionViewController"; }

    // The members changed elsewhere: reload them when the grid shows again.
    bool needRefresh = false;
};
