#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Classes/Foundation/KQSettingsFormController.h"
#include "Classes/Kit/forms/KQSecurityCodeFlow.h"

namespace ui {
class Button;
class TextField;
}  // namespace ui

// Cancels the account for good (scene "KQCancelAccountViewController" of the storyboard
// "Settings"): the bound number exactly as stored and the current password, then an SMS code to
// that number sent back with the cancellation. On success the app signs out to the entrance.
class KQCancelAccountViewController : public KQSettingsFormController {
  public:
    static constexpr const char* kScene = "KQCancelAccountViewController";

    KQCancelAccountViewController();
    std::string className() const override { return "KQCancelAccountViewController"; }

    void viewDidLoad() override;

    // Requests the code for the bound number. A tap while the request runs sends nothing more.
    void getSecutityCodeClick();
    void CancelAccount();

    std::shared_ptr<ui::TextField> phone() const { return phone_; }
    std::shared_ptr<ui::TextField> pwd() const { return pwd_; }
    std::shared_ptr<ui::TextField> secutityCode() const { return secutityCode_; }
    std::shared_ptr<ui::Button> getSecutityCode() const { return getSecutityCode_; }

  private:
    // The checks both actions start with: the bound number, then the password.
    std::vector<Check> numberAndPasswordChecks() const;

    std::shared_ptr<ui::TextField> phone_;
    std::shared_ptr<ui::TextField> pwd_;
    std::shared_ptr<ui::TextField> secutityCode_;
    std::shared_ptr<ui::Button> getSecutityCode_;
    std::shared_ptr<ui::Button> cancelButton_;
    KQSecurityCodeFlow codeFlow_{KQCodeCountdown::kGetTitle};
};
