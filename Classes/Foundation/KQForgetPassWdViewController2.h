#pragma once

#include <memory>
#include <string>

#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ViewController.h"

namespace ui {
class TextField;
}

// Password recovery, step 2: the new password for the proven phone number. Ends with a
// success alert whose button pops back to the root of the stack.
class KQForgetPassWdViewController2 : public ui::ViewController,
                                      public KQAllowGuestAccess,
                                      public ui::AlertViewDelegate {
  public:
    std::string className() const override { return "KQForgetPassWdViewController2"; }
    bool allowGuestAccess() const override { return true; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void save();
    void finishInput();
    void clickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;

    // Set by step 1 before the push. The code goes along with the reset, so that the reset
    // is bound to the code that proved the number.
    std::string phoneNum;
    std::string securityCode;

    std::shared_ptr<ui::TextField> passwd() const { return passwd_; }
    std::shared_ptr<ui::TextField> passwd2() const { return passwd2_; }

  private:
    std::shared_ptr<ui::TextField> passwd_;
    std::shared_ptr<ui::TextField> passwd2_;
};
