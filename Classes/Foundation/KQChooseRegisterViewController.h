/*
 * Declares the screen that leads to personal or company registration; it is open to visitors, and
 * its button actions are public methods that can also be called directly.
 */
#pragma once

#include <string>

#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "platform/ui/ViewController.h"

// The choice between a person's and a company's registration.
class KQChooseRegisterViewController : public ui::ViewController, public KQAllowGuestAccess {
  public:
    std::string className() const override { return "KQChooseRegisterViewController"; }
    bool allowGuestAccess() const override { return true; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void personalRegister();
    void companyRegister();
    void lookPrivacyPolicy();
    void finishInput();
};
