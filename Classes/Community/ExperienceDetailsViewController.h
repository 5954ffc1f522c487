#pragma once

#include "platform/ui/ViewController.h"

// The signed-in user's experience details page, the initial scene of the storyboard of its own name,
// which the personal centres of both roles open by name.
// Its content comes with the community screens; until then it is an empty screen.
class ExperienceDetailsViewController : public ui::ViewController {
  public:
    static constexpr const char* kStoryboard = "ExperienceDetailsViewController";
    // Makes this screen the initial scene of its storyboard.
    static void registerStoryboard();

    std::string className() const override { return "ExperienceDetailsViewController"; }
    void viewDidLoad() override;
};
