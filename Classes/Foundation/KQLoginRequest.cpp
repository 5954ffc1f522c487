#include "Classes/Foundation/KQLoginRequest.h"

#include <nlohmann/json.hpp>

#include "Classes/Foundation/KQDeviceIdentifier.h"
#include "Classes/Foundation/KQLoginViewController.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/base/RecordMapper.h"

namespace {

constexpr const char* kLoggedIn = KQStatus::kAccountAccepted;

}  // namespace

void KQLoginRequest::post(const std::string& userId, const KQRequestForm& password, Answered answered,
                          Failure failure) {
    KQBackendRequest::post(
        KQService::Center, "LoginContacts", "Login",
        {{"userId", userId}, {"userPwd", password}, {"Udid", KQDeviceIdentifier::deviceIdentifier()}},
        [password, answered = std::move(answered)](const nlohmann::json& envelope) {
            Outcome outcome{KQBackendRequest::status(envelope), KQBackendRequest::message(envelope), {}};
            if (outcome.status == kLoggedIn) {
                outcome.account = base::recordFromJson<KQAccount>(KQBackendRequest::lastUserInfo(envelope));
                outcome.account->passwd = password.value();
            }
            answered(outcome);
        },
        std::move(failure));
}

void KQLoginRequest::visitorLogin(const KQAccount& visitor, std::function<void(bool accepted)> answered) {
    KQProgressHUD::showMessage("正在登陆");
    post(
        visitor.UserId, KQRequestForm(visitor.passwd),
        [answered = std::move(answered)](const Outcome& outcome) {
            KQProgressHUD::hideHUD();
            if (!outcome.account) {
                KQProgressHUD::showError(outcome.message);
                if (answered) answered(false);
                return;
            }
            KQAccount account = *outcome.account;
            account.setVisitor(true);
            KQAccountTool::saveAccount(account);
            if (answered) answered(true);
            KQLoginViewController::showTabBar();
        },
        [] {
            KQProgressHUD::hideHUD();
            KQProgressHUD::showNotNetWork();
        });
}
