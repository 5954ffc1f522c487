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

// A company's registration, step 1: company name, optional e-mail, and the phone number
// proven with an SMS code.
class KQCompanyRegisterViewController : public ui::ViewController, public KQAllowGuestAccess {
  public:
    std::string className() const override { return "KQCompanyRegisterViewController"; }
    bool allowGuestAccess() const override { return true; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Requests the SMS code. A tap while the request runs sends nothing more.
    void getVerifyNum();
    void next();
    void finishInput();
    [[nodiscard]] static bool isValidateEmail(const std::string& text);

    std::shared_ptr<ui::TextField> name() const { return name_; }
    std::shared_ptr<ui::TextField> email() const { return email_; }
    std::shared_ptr<ui::TextField> phoneNum() const { return phoneNum_; }
    std::shared_ptr<ui::TextField> verifyNum() const { return verifyNum_; }
    std::shared_ptr<ui::Button> verifyBtn() const { return verifyBtn_; }
    std::shared_ptr<ui::TextField> recommendedPhoneText() const { return recommendedPhoneText_; }
    // The company number the code answer returned; empty until a code was sent.
    const std::string& companyNo() const { return companyNo_; }
    void setCompanyNo(const std::string& companyNo) { companyNo_ = companyNo; }

  private:
    std::shared_ptr<ui::TextField> name_;
    std::shared_ptr<ui::TextField> email_;
    std::shared_ptr<ui::TextField> phoneNum_;
    std::shared_ptr<ui::TextField> verifyNum_;
    std::shared_ptr<ui::Button> verifyBtn_;
    std::shared_ptr<ui::TextField> recommendedPhoneText_;
    std::string companyNo_;
    KQSecurityCodeFlow codeFlow_;
};
