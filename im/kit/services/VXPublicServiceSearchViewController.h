#pragma once

#include <string>

#include "platform/ui/TableViewController.h"

// The kit's screen for finding public-service accounts to follow by a key.
class VXPublicServiceSearchViewController : public ui::TableViewController {
  public:
    VXPublicServiceSearchViewController();
    std::string className() const override { return "VXPublicServiceSearchViewController"; }

    void viewDidLoad() override;
};
