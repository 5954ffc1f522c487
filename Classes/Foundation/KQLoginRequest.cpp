/*
 * Builds the login request and turns its answer into an outcome of status, message and, on
 * success, an account. The request and the reading of its answer are separate, so a caller can
 * send it in its own way and pass the answer to outcomeOf. post hands over the outcome alone,
 * while visitorLogin also saves the account and shows the tab bar.
 */
#include "Classes/Foundation/KQLoginRequest.h"

#include <nlohmann/json.hpp>

#include "Classes/Foundation/KQDeviceIdentifier.h"
#include "Classes/Foundation/KQLoginViewController.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/base/RecordMapper.h"
#include "platform/ui/ViewController.h"

namespace {

constexpr const char* kLoggedIn = KQStatus::kAccountAccepted;
constexpr const char* kLoggingInText = "正在登陆";

// The account stays empty unless the status is the accepted one, so callers can test it to tell
// success. The password is taken from the form that was sent and put into the account, over
// anything the answer held there.
KQLoginRequest::Outcome loginOutcome(const nlohmann::json& envelope, const KQRequestForm& password) {
    KQLoginRequest::Outcome outcome{KQBackendRequest::status(envelope), KQBackendRequest::message(envelope), {}};
    if (outcome.status == kLoggedIn) {
        outcome.account = base::recordFromJson<KQAccount>(KQBackendRequest::lastUserInfo(envelope));
        outcome.account->passwd = password.value();
    }
    return outcome;
}

}  // namespace

KQRequest KQLoginRequest::request(const std::string& userId, const KQRequestForm& password) {
    KQRequest request{KQService::Center,
                      "LoginContacts",
                      "Login",
                      {{"userId", userId}, {"userPwd", password}, {"Udid", KQDeviceIdentifier::deviceIdentifier()}}};
    // The same constant that loginOutcome compares with, so the sending side and the outcome agree
    // on what an accepted login is.
    request.acceptedStatus = kLoggedIn;
    return request;
}

KQLoginRequest::Outcome KQLoginRequest::outcomeOf(const KQAnswer& answer, const KQRequestForm& password) {
    return loginOutcome(answer.envelope, password);
}

// Passes on only the address and headers of the request; whether the login succeeded is left to
// the outcome. answered is called unchecked and must not be empty.
void KQLoginRequest::post(const std::string& userId, const KQRequestForm& password, Answered answered,
                          Failure failure) {
    const KQRequest login = request(userId, password);
    KQBackendRequest::post(
        login.service, login.controller, login.action, login.headers,
        [password, answered = std::move(answered)](const nlohmann::json& envelope) {
            answered(loginOutcome(envelope, password));
        },
        std::move(failure));
}

void KQLoginRequest::visitorLogin(ui::ViewController& screen, const KQAccount& visitor,
                                  std::function<void(bool accepted)> answered) {
    const KQRequestForm password(visitor.passwd);
    KQRequest login = request(visitor.UserId, password);
    login.busyText = kLoggingInText;
    // The login screen's password login shares the key: one login at a time, whichever button.
    login.oneAtATime = "";
    // The account is saved and the tab bar shown even when the screen went meanwhile.
    KQBackendRequest::sendOutliving(
        screen, std::move(login), [password, answered = std::move(answered)](const KQAnswer& answer) {
            // Without a network only the notice appears: answered is not called, so a caller must
            // not count on it to end a waiting state.
            if (answer.outcome == KQRequestOutcome::NoNetwork) {
                KQProgressHUD::showNotNetWork();
                return;
            }
            const Outcome outcome = outcomeOf(answer, password);
            if (!outcome.account) {
                KQBackendRequest::end(answer);
                if (answered) answered(false);
                return;
            }
            // The account is copied because the outcome is const. The visitor mark is set before
            // saving so that the stored record carries it, and saving precedes answered and the
            // tab bar, which can then read the new account.
            KQAccount account = *outcome.account;
            account.setVisitor(true);
            KQAccountTool::saveAccount(account);
            if (answered) answered(true);
            KQLoginViewController::showTabBar();
        });
}
