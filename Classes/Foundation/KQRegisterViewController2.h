#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "platform/device/LocationManager.h"
#include "platform/ui/ViewController.h"

struct KQAccount;

namespace ui {
class Button;
class TextField;
}  // namespace ui

// Registration, step 2 of both kinds: the password, the user agreement and the new account.
// A person (userId not empty) goes on to the personal-information form, a company to its
// tab bar; the new account is signed in either way.
class KQRegisterViewController2 : public ui::ViewController,
                                  public KQAllowGuestAccess,
                                  public device::LocationManagerDelegate {
  public:
    std::string className() const override { return "KQRegisterViewController2"; }
    bool allowGuestAccess() const override { return true; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void registerAccount();  // the screen's `register`
    void agreeBtnClick(ui::Button& sender);
    void userProtocol();
    void finishInput();

    // The password checks shared by the screens that set a password: the text of the
    // first rule broken (empty, different, 6-16 characters, letters and digits), or none.
    [[nodiscard]] static std::optional<std::string> passwordError(const std::string& password,
                                                                  const std::string& confirmation);

    // Set by step 1 before the push.
    std::string titleName;
    std::string phoneNo;
    std::string securityCode;
    std::string recommendedPhone;
    std::string userId;  // a person's registration
    std::string companyNo;
    std::string companyName;
    std::string email;

    std::shared_ptr<ui::TextField> passwd() const { return passwd_; }
    std::shared_ptr<ui::TextField> passwd2() const { return passwd2_; }
    std::shared_ptr<ui::Button> agreeBtn() const { return agreeBtn_; }
    [[nodiscard]] bool isFailed() const { return isFailed_; }
    [[nodiscard]] const std::optional<device::Location>& location() const { return location_; }

    // --- Location manager delegate
    void didUpdateLocations(device::LocationManager& manager,
                            const std::vector<device::Location>& locations) override;
    void didFailWithError(device::LocationManager& manager, const device::LocationError& error) override;
    void didChangeAuthorizationStatus(device::LocationManager& manager,
                                      device::AuthorizationStatus status) override;

  private:
    void updateLocation();
    void finishRegistration(const KQAccount& account);

    std::shared_ptr<ui::TextField> passwd_;
    std::shared_ptr<ui::TextField> passwd2_;
    std::shared_ptr<ui::Button> agreeBtn_;
    bool isFailed_ = false;
    std::shared_ptr<device::LocationManager> locationManager_;
    std::optional<device::Location> location_;
};
