#pragma once

#include "platform/ui/ViewController.h"

// The signed-in user's the gold-coin details page, made plainly by the personal centres of both roles and pushed.
// Its content comes with the community screens; until then it is an empty screen.
class WealthDetailsViewController : public ui::ViewController {
  public:
    std::string className() const override { return "WealthDetailsViewController"; }
    void viewDidLoad() override;
};
