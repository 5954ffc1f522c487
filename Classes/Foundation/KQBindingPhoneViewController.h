#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/Foundation/KQSettingsFormController.h"
#include "Classes/Kit/forms/KQSecurityCodeFlow.h"

namespace ui {
class Button;
class TextField;
}  // namespace ui

// Binds a new phone number to the account (scene "KQBindingPhoneViewController" of the
// storyboard "Settings"): with the current password, the backend sends an SMS code to the new
// number, and the number goes back with the code. On success the stored account takes the
// number and the screen pops.
class KQBindingPhoneViewController : public KQSettingsFormController {
  public:
    static constexpr const char* kScene = "KQBindingPhoneViewController";

    KQBindingPhoneViewController();
    std::string className() const override { return "KQBindingPhoneViewController"; }

    void viewDidLoad() override;

    // Requests the code for the new number. A tap while the request runs sends nothing more.
    void getSecutityCodeClick();
    void binding();

    std::shared_ptr<ui::TextField> pwd() const { return pwd_; }
    std::shared_ptr<ui::TextField> bindPhone() const { return bindPhone_; }
    std::shared_ptr<ui::TextField> secutityCode() const { return secutityCode_; }
    std::shared_ptr<ui::Button> getSecutityCode() const { return getSecutityCode_; }

  private:
    // The checks both actions start with: the password, then the new number.
    std::vector<Check> passwordAndNumberChecks() const;

    std::shared_ptr<ui::TextField> pwd_;
    std::shared_ptr<ui::TextField> bindPhone_;
    std::shared_ptr<ui::TextField> secutityCode_;
    std::shared_ptr<ui::Button> getSecutityCode_;
    std::shared_ptr<ui::Button> bindingButton_;
    KQSecurityCodeFlow codeFlow_{KQCodeCountdown::kGetTitle};
};
