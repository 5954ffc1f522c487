#pragma once

#include "platform/ui/ViewController.h"

// The job seeker's resume overview and editor. Created plainly; screens below this subsystem
// make it through the storyboard of its own name, which holds nothing else. Closed to visitors.
// Its content comes with the resume screens; until then it is an empty screen.
class KQResumeEditController : public ui::ViewController {
  public:
    static constexpr const char* kStoryboard = "KQResumeEditController";
    // Makes this screen the initial scene of its storyboard.
    static void registerStoryboard();

    std::string className() const override { return "KQResumeEditController"; }
    void viewDidLoad() override;
};
