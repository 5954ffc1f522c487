#pragma once

#include <memory>
#include <string>

#include "platform/ui/ViewController.h"

// Matching the address book with registered users: on its own screen, or hidden, started by
// the chat tab after a password login. A scene of the storyboard "KQChat"; its content comes
// with the friends-and-groups screens, until then it is an empty screen and the hidden
// matching only says so.
class AddContactsFriendsTableViewController : public ui::ViewController {
  public:
    std::string className() const override { return "AddContactsFriendsTableViewController"; }
    void viewDidLoad() override;

    // The hidden matching on behalf of parent, which does not push this screen.
    void loadContactsFriends(const std::shared_ptr<ui::ViewController>& parent);
    // How often the hidden matching was asked for.
    [[nodiscard]] int hiddenMatchingRuns() const { return hiddenMatchingRuns_; }

  private:
    int hiddenMatchingRuns_ = 0;
};
