#pragma once

#include <string>

#include "platform/ui/ViewController.h"

// The base of the kit's screens: its view is a plain view as large as the main screen.
class VXBaseViewController : public ui::ViewController {
  public:
    std::string className() const override { return "VXBaseViewController"; }
    void loadView() override;
};
