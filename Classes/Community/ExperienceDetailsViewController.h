#pragma once

#include "platform/ui/ViewController.h"

// The signed-in user's the experience details page, made plainly by the personal centres of both roles and pushed.
// Its content comes with the community screens; until then it is an empty screen.
class ExperienceDetailsViewController : public ui::ViewController {
  public:
    std::string className() const override { return "ExperienceDetailsViewController"; }
    void viewDidLoad() override;
};
