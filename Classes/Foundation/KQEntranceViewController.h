#pragma once

#include <memory>
#include <string>

#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "platform/ui/ViewController.h"

struct KQAccount;

// The root of the signed-out state: find a job or find talent as a visitor, log in, or read
// the privacy policy. Open to visitors.
class KQEntranceViewController : public ui::ViewController, public KQAllowGuestAccess {
  public:
    static constexpr const char* kTitle = "宽桥轩欢迎您";
    static constexpr const char* kPageName = "宽桥轩入口页";

    std::string className() const override { return "KQEntranceViewController"; }
    bool allowGuestAccess() const override { return false; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // --- Actions
    void zhaogongzuo();
    void zhaorencai();
    void login();
    void lookPrivacyPolicy();

    // Logs the visitor account in (its password is already in request form); on success
    // the tab bar becomes the key window's root. Messaging is never connected for a visitor.
    void visitorLoginWithAccount(const KQAccount& visitor);
};
