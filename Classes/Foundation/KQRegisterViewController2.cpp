/*
 * Takes the password twice and the consent to the agreement, then registers either a person or a
 * company with what the earlier step supplied. A non-empty userId selects the person's path, both
 * for the request and for the screen shown afterwards. Loading the view also starts a position
 * lookup, whose result is added to the request if it has arrived by then. An accepted answer
 * becomes the stored account, connects the chat and replaces the window's root; a refused one is
 * repeated once. The public fields such as titleName and phoneNo must be filled before the screen
 * is shown.
 */
#include "Classes/Foundation/KQRegisterViewController2.h"

#include <nlohmann/json.hpp>

#include <cstdio>

#include "Classes/Foundation/KQCustormNavigationController.h"
#include "Classes/Foundation/KQDeviceIdentifier.h"
#include "Classes/Foundation/KQLoginViewController.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/models/KQChatService.h"
#include "Classes/Kit/models/KQFromRegister.h"
#include "Classes/Kit/models/KQLocationConverter.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/request/NSString+DesUtilities.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/base/RecordMapper.h"
#include "platform/base/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

namespace {

constexpr const char* kRegisterPasswordPageName = "注册密码输入页";
constexpr const char* kAgreementText = "您必须阅读并同意《宽桥轩用户协议》";

// Prints six decimals, so 39.9 becomes "39.900000".
std::string coordinateText(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%lf", value);
    return text;
}

}  // namespace

std::optional<std::string> KQRegisterViewController2::pageName() const {
    return kRegisterPasswordPageName;
}

// Returns the message for the first rule broken, or nullopt when the password may be used. The
// order matters: the length test reads one limit from each text, which is sound only because they
// are known to be equal by then. Lengths count UTF-16 units: "abc12" (5) is refused, "abc123" (6)
// passes, 17 units are too many, and a character outside the basic plane counts as two.
std::optional<std::string> KQRegisterViewController2::passwordError(const std::string& password,
                                                                    const std::string& confirmation) {
    if (password.empty() || confirmation.empty()) return "您必须输入密码并确认密码";
    if (password != confirmation) return "两次输入的密码必须相同";
    if (base::text::utf16Length(password) < 6 || base::text::utf16Length(confirmation) > 16)
        return "密码必须为6-16位";
    if (!Des::checkPassWord(password)) return "密码至少包含一个数字和一个字母";
    return std::nullopt;
}

void KQRegisterViewController2::viewDidLoad() {
    setTitle(titleName);
    auto& root = *view();
    root.setBackgroundColor(ui::Color::white());
    using F = KQFormControls;
    KQFormRows rows(root, 90);
    passwd_ = F::field(root, "passwd", rows.next(), "请输入6-16位密码", true);
    passwd2_ = F::field(root, "passwd2", rows.next(), "请再次输入密码", true);
    const auto [agreement, protocol] = rows.nextHalves();
    // Created without an action because agreeBtnClick needs the button itself; the target is added
    // below.
    agreeBtn_ = F::button(root, "agreeBtn", agreement, "我已阅读并同意", nullptr);
    agreeBtn_->setTitle("✓ 我已阅读并同意", ui::ControlStateSelected);
    agreeBtn_->setSelected(true);
    agreeBtn_->addTarget(this, ui::ControlEventTouchUpInside,
                         F::action(*this, &KQRegisterViewController2::agreeBtnClick));
    F::button(root, "userProtocol", protocol, "《宽桥轩用户协议》",
              F::action(*this, &KQRegisterViewController2::userProtocol));
    F::button(root, "register", rows.next(), "注册",
              F::action(*this, &KQRegisterViewController2::registerAccount));
    F::endEditingOnTap(*this, F::action(*this, &KQRegisterViewController2::finishInput));
    // Started here so that a position can arrive while the passwords are being typed.
    updateLocation();
}

// The selected state is the only record of the consent; registerAccount reads it from the button.
void KQRegisterViewController2::agreeBtnClick(ui::Button& sender) {
    sender.setSelected(!sender.isSelected());
}

void KQRegisterViewController2::userProtocol() {
    if (auto navigation = navigationController())
        navigation->pushViewController(KQLoginViewController::userAgreementPage(), true);
}

void KQRegisterViewController2::finishInput() {
    if (isViewLoaded()) view()->endEditing(true);
}

// --- Location: only where the user allows it; the registration never waits for it.

void KQRegisterViewController2::updateLocation() {
    using device::AuthorizationStatus;
    const auto status = device::LocationManager::authorizationStatus();
    if (!device::LocationManager::locationServicesEnabled() || status == AuthorizationStatus::Restricted ||
        status == AuthorizationStatus::Denied) {
        // location_ stays unset, and registerAccount then sends both coordinates as empty strings.
        return;
    }
    // Held in a member because positions and status changes arrive after this function has
    // returned.
    locationManager_ = device::LocationManager::create();
    // Set before anything is requested, so that no callback is missed. shared_from_this needs the
    // screen to be owned by a shared_ptr already.
    locationManager_->setDelegate(std::static_pointer_cast<KQRegisterViewController2>(shared_from_this()));
    // While the user has not decided, updates are not started here; didChangeAuthorizationStatus
    // starts them once permission is given.
    if (status == AuthorizationStatus::NotDetermined) {
        locationManager_->requestWhenInUseAuthorization();
    } else {
        locationManager_->startUpdatingLocation();
    }
}

void KQRegisterViewController2::didChangeAuthorizationStatus(device::LocationManager& manager,
                                                             device::AuthorizationStatus status) {
    if (status == device::AuthorizationStatus::AuthorizedAlways ||
        status == device::AuthorizationStatus::AuthorizedWhenInUse) {
        manager.startUpdatingLocation();
    }
}

void KQRegisterViewController2::didUpdateLocations(device::LocationManager& manager,
                                                   const std::vector<device::Location>& locations) {
    if (locations.empty()) return;
    // The last entry is the most recent one: of three positions the third is kept. One delivery is
    // enough, so updates stop right after it.
    location_ = locations.back();
    manager.stopUpdatingLocation();
}

void KQRegisterViewController2::didFailWithError(device::LocationManager& manager,
                                                 const device::LocationError& error) {
    // Other errors leave the manager running, since a later attempt may still give a position. A
    // denial ends the lookup and detaches this screen.
    if (error.code != device::LocationErrorDenied) return;
    manager.stopUpdatingLocation();
    manager.setDelegate({});
}

// --- Registration

void KQRegisterViewController2::registerAccount() {
    (void)view();
    // Read afresh on each call, including the repeat made after a refusal, so that one passes
    // through the same checks.
    const std::string password = passwd_->text();
    const std::string confirmation = passwd2_->text();
    // Tested before the passwords, so a missing consent is reported first.
    if (!agreeBtn_->isSelected()) {
        KQProgressHUD::showError(kAgreementText);
        return;
    }
    if (auto error = passwordError(password, confirmation)) {
        KQProgressHUD::showError(*error);
        return;
    }
    view()->endEditing(true);

    std::string latitude;
    std::string longitude;
    if (location_) {
        // The order is fixed: the device's WGS-84 position goes to GCJ-02, and Baidu's coordinates
        // are computed from that result. Swapping or skipping a step would shift the point on the
        // map.
        const auto gcj = KQLocationConverter::transformFromWGSToGCJ(
            {location_->coordinate.latitude, location_->coordinate.longitude});
        const auto bd = KQLocationConverter::transformFromGCJToBaidu(gcj);
        latitude = coordinateText(bd.latitude);
        longitude = coordinateText(bd.longitude);
    }

    // finishRegistration repeats this test on userId, so the two must stay in agreement.
    const bool person = !userId.empty();
    KQBackendRequest::Headers headers;
    if (person) {
        headers.push_back({"userId", userId});
    } else {
        headers.push_back({"companyNo", companyNo});
        headers.push_back({"companyNname", companyName});
        // The one value the backend takes empty and unenciphered.
        headers.push_back({"email", email.empty() ? KQHeaderValue(KQRequestForm("")) : KQHeaderValue(email)});
    }
    headers.push_back({"recommendedPhone", recommendedPhone});
    headers.push_back({"phoneNo", phoneNo});
    headers.push_back({"securityCode", securityCode});
    // Equal to password here, as passwordError has compared the two.
    headers.push_back({"pwd", confirmation});
    headers.push_back({"Udid", KQDeviceIdentifier::deviceIdentifier()});
    headers.push_back({"MachineLatitude", latitude});
    headers.push_back({"MachineLongitude", longitude});

    // Computed before sending and captured by value, so the stored account gets the password that
    // was registered, whatever the fields hold when the answer comes.
    const std::string cipheredPassword = KQRequestForm::of(confirmation).value();
    KQRequest request{KQService::Center, "RegisterContacts", person ? "PersonalRegister" : "CompanyRegister",
                      std::move(headers)};
    request.acceptedStatus = KQStatus::kAccountAccepted;
    request.busyText = "正在注册";
    // One registration at a time: a second tap's answer ("number registered") would show over
    // the screen the first one opened.
    request.oneAtATime = "";
    KQBackendRequest::send(*this, std::move(request),
                           [cipheredPassword](KQRegisterViewController2& screen, const KQAnswer& answer) {
                               if (answer.accepted()) {
                                   auto account = base::recordFromJson<KQAccount>(
                                       KQBackendRequest::lastUserInfo(answer.envelope));
                                   // Overwrites whatever the backend's record held as password
                                   // with the enciphered form of the one just sent.
                                   account.passwd = cipheredPassword;
                                   screen.finishRegistration(account);
                                   return;
                               }
                               // Returns ahead of the repeat below, so a lost connection does not
                               // use up the single retry.
                               if (answer.outcome == KQRequestOutcome::NoNetwork) {
                                   KQProgressHUD::showNotNetWork();
                                   return;
                               }
                               // A refused registration is sent once more, at once.
                               if (!screen.isFailed_) {
                                   // Set before the call, because the repeat ends in this same
                                   // handler: a second refusal finds the flag set and goes no
                                   // further than end.
                                   screen.isFailed_ = true;
                                   screen.registerAccount();
                               }
                               KQBackendRequest::end(answer);
                           });
}

void KQRegisterViewController2::finishRegistration(const KQAccount& account) {
    // Saved before any screen is opened, so the account is already stored when the tab bar or the
    // form appears.
    KQAccountTool::saveAccount(account);
    KQChatService::connect(account);
    auto* window = ui::Application::shared().keyWindow();
    // With no key window only the change of screen is skipped; the account is stored and the chat
    // connect was already called.
    if (!window) return;
    // A company has no personal form to fill in and goes straight to the tab bar.
    if (userId.empty()) {
        KQLoginViewController::showTabBar();
        return;
    }
    std::shared_ptr<ui::ViewController> form;
    if (auto storyboard = ui::Storyboard::storyboardWithName("KQProfileViewController"))
        form = storyboard->instantiateViewControllerWithIdentifier("KQPersonalInfoController2");
    if (!form) {
        // Without the resume's form the new person still lands signed in, in the tab bar.
        std::fprintf(stderr,
                     "registration: the personal-information form is not available; showing the tab bar\n");
        KQLoginViewController::showTabBar();
        return;
    }
    // Told before it becomes the root, so the form knows where it was opened from by the time it
    // shows. A form without this interface is shown as it is.
    if (auto* fromRegister = dynamic_cast<KQFromRegister*>(form.get())) fromRegister->setIsFromRegister(true);
    // Replacing the root, rather than pushing, drops the registration screens, so there is no way
    // back to them.
    window->setRootViewController(KQCustormNavigationController::withRootViewController(form));
}
