#pragma once

#include <memory>
#include <string>

#include "Classes/Foundation/KQSettingsFormController.h"

namespace ui {
class Button;
class TextField;
}  // namespace ui

// Binds an e-mail address to the account (scene "KQBindingEmailViewController" of the
// storyboard "Settings"): with the current password, the backend sends a verification mail to
// the address. On success the stored account takes the address, not yet verified, and the
// screen pops.
class KQBindingEmailViewController : public KQSettingsFormController {
  public:
    static constexpr const char* kScene = "KQBindingEmailViewController";

    KQBindingEmailViewController();
    std::string className() const override { return "KQBindingEmailViewController"; }

    void viewDidLoad() override;

    void ok();

    std::shared_ptr<ui::TextField> pwd() const { return pwd_; }
    std::shared_ptr<ui::TextField> email() const { return email_; }

  private:
    std::shared_ptr<ui::TextField> pwd_;
    std::shared_ptr<ui::TextField> email_;
    std::shared_ptr<ui::Button> okButton_;
};
