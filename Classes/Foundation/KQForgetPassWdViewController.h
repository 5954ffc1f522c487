#pragma once

#include <memory>
#include <string>

#include "Classes/Kit/forms/KQSecurityCodeFlow.h"
#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "platform/ui/ViewController.h"

namespace ui {
class Button;
class TextField;
}  // namespace ui

// Password recovery, step 1: the phone number proven with an SMS code.
class KQForgetPassWdViewController : public ui::ViewController, public KQAllowGuestAccess {
  public:
    std::string className() const override { return "KQForgetPassWdViewController"; }
    bool allowGuestAccess() const override { return true; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Requests the SMS code. A tap while the request runs sends nothing more.
    void verify();
    void next();
    void finishInput();

    std::shared_ptr<ui::TextField> phoneNum() const { return phoneNum_; }
    std::shared_ptr<ui::TextField> verifyNum() const { return verifyNum_; }
    std::shared_ptr<ui::Button> verifyBtn() const { return verifyBtn_; }

  private:
    std::shared_ptr<ui::TextField> phoneNum_;
    std::shared_ptr<ui::TextField> verifyNum_;
    std::shared_ptr<ui::Button> verifyBtn_;
    KQSecurityCodeFlow codeFlow_;
};
