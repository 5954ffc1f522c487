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

// A person's registration, step 1: the phone number proven with an SMS code.
class KQRegisterViewController : public ui::ViewController, public KQAllowGuestAccess {
  public:
    std::string className() const override { return "KQRegisterViewController"; }
    bool allowGuestAccess() const override { return true; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Requests the SMS code. A tap while the request runs sends nothing more.
    void startTime();
    void next();
    void textChange();
    void finishInput();

    std::shared_ptr<ui::TextField> account() const { return account_; }
    std::shared_ptr<ui::TextField> verifyNum() const { return verifyNum_; }
    std::shared_ptr<ui::Button> verifyBtn() const { return verifyBtn_; }
    std::shared_ptr<ui::Button> nextBtn() const { return nextBtn_; }
    std::shared_ptr<ui::TextField> recommendedPhoneText() const { return recommendedPhoneText_; }
    // The id the code answer returned; empty until a code was sent.
    const std::string& userId() const { return userId_; }
    void setUserId(const std::string& userId) { userId_ = userId; }

  private:
    std::shared_ptr<ui::TextField> account_;
    std::shared_ptr<ui::TextField> verifyNum_;
    std::shared_ptr<ui::Button> verifyBtn_;
    std::shared_ptr<ui::Button> nextBtn_;
    std::shared_ptr<ui::TextField> recommendedPhoneText_;
    std::string userId_;
    KQSecurityCodeFlow codeFlow_;
};
