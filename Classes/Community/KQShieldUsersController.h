#pragma once

#include <string>

#include "platform/ui/ViewController.h"

// The users the signed-in user has blocked in the community, scene "KQShieldUsersController"
// of the message centre's storyboard "StatusMessage", reached from the centre's fourth row.
class KQShieldUsersController : public ui::ViewController {
  public:
    static constexpr const char* kStoryboard = "StatusMessage";
    static constexpr const char* kScene = "KQShieldUsersController";
    static void registerScene();

    std::string className() const override { return "KQShieldUsersController"; }
    void viewDidLoad() override;
};
