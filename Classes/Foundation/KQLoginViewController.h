#pragma once

#include <memory>
#include <string>

#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

struct KQAccount;

namespace ui {
class Button;
}

// The password login of both roles, the two visitor logins, and the ways to registration,
// password recovery and the user agreement. A successful login makes a new tab bar the
// key window's root, so this screen never pops back; a refused one leaves it as it was.
class KQLoginViewController : public ui::ViewController,
                              public KQAllowGuestAccess,
                              public ui::AlertViewDelegate,
                              public ui::TextFieldDelegate {
  public:
    KQLoginViewController();
    ~KQLoginViewController() override;
    std::string className() const override { return "KQLoginViewController"; }
    bool allowGuestAccess() const override { return true; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // --- Actions
    void login();
    void agreeBtnClick(ui::Button& sender);
    void userProtocol();
    void fastRegister();
    void forgetPasswd();
    void personalVisitorLogin();
    void corporationVisitorLogin();
    void visitorLoginWithAccount(const KQAccount& visitor);
    void finishInput();

    // --- Outlets
    std::shared_ptr<ui::TextField> account() const { return account_; }
    std::shared_ptr<ui::TextField> passwd() const { return passwd_; }
    std::shared_ptr<ui::Button> agreeBtn() const { return agreeBtn_; }

    // --- Delegates
    void clickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;
    bool textFieldShouldReturn(ui::TextField& field) override;

    // The new tab bar as the key window's root: the end of every successful sign-in.
    static void showTabBar();
    // The in-app web page with the user agreement of the product's web site.
    [[nodiscard]] static std::shared_ptr<ui::ViewController> userAgreementPage();

  private:
    std::shared_ptr<KQLoginViewController> self();

    std::shared_ptr<ui::TextField> account_;
    std::shared_ptr<ui::TextField> passwd_;
    std::shared_ptr<ui::Button> agreeBtn_;
};
