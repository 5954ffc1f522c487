#pragma once

#include "platform/ui/ViewController.h"

// The community's message centre, scene "KQStatusMessageController" of the storyboard
// "StatusMessage". Its content comes with the message centre; until then it is an empty
// screen that says so.
class KQStatusMessageController : public ui::ViewController {
  public:
    static constexpr const char* kStoryboard = "StatusMessage";
    static constexpr const char* kScene = "KQStatusMessageController";
    static void registerScene();

    std::string className() const override { return "KQStatusMessageController"; }
    void viewDidLoad() override;
};
