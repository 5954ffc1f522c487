// The demo backend's answers to the settings screens: the own QR code, the company option,
// binding a phone number or an e-mail address, and cancelling the account.
#include <nlohmann/json.hpp>

#include <string>

#include "sandbox/BackendText.h"
#include "sandbox/DemoBackend.h"
#include "sandbox/DemoData.h"

namespace sandbox {

namespace {

// MemberContacts/GetQrCodePath: the address of a QR image of the user's id, which the
// sandbox draws on request at "/qrcode/<text>.png" on the same host.
nlohmann::json qrCodePath(const Context& context) {
    const std::string address =
        "http://" + hostOf(context.request) + "/qrcode/" + context.account->userId() + ".png";
    return envelope("1", "", nlohmann::json::array({{{"qrCodePath", address}}}));
}

// MemberContacts/UpdateCompanyOptions: "1" on, "0" off; the account's next login carries it.
nlohmann::json updateCompanyOptions(const Context& context) {
    const std::string& accept = context.request.value("IsAccept");
    if (accept != "1" && accept != "0") return envelope("0", "参数错误");
    if (context.account->record.value("UserType", "0") == "0") return envelope("0", "个人用户没有企业选项");
    context.account->record["IsAccept"] = accept == "1" ? "True" : "False";
    return envelope("1", "设置成功");
}

// MemberContacts/GetRegisPhone: a code to the number the user means to bind, unless another
// account has that number already.
nlohmann::json regisPhone(const Context& context) {
    const std::string& phone = context.request.value("Phone");
    if (phone.empty()) return envelope("0", "手机号码不能为空");
    const Account* holder = context.data.findByPhone(phone);
    if (holder && holder != context.account) return envelope("0", "该手机号码已被其他账号绑定");
    context.data.bindingCodes[context.account->userId()] = {phone, DemoBackend::kDemoSmsCode, {}, false};
    return envelope("1", "验证码已发送");
}

// MemberContacts/UpdateRegisPhone: the number and the code sent to it for this user; the
// account then signs in with the new number instead of the old one.
nlohmann::json updateRegisPhone(const Context& context) {
    const std::string& phone = context.request.value("Phone");
    auto issued = context.data.bindingCodes.find(context.account->userId());
    if (issued == context.data.bindingCodes.end() || issued->second.phone != phone ||
        issued->second.code != context.request.value("SecutityCode")) {
        return envelope("0", "验证码错误");
    }
    Account& account = *context.account;
    const std::string old = account.record.value("Phone", "");
    auto& names = account.loginNames;
    names.erase(std::remove(names.begin(), names.end(), old), names.end());
    names.push_back(phone);
    account.record["Phone"] = phone;
    context.data.bindingCodes.erase(issued);
    return envelope("1", "修改绑定手机号成功");
}

// MemberContacts/UpdateUserEmail: the address is kept unverified; the demo sends no mail.
nlohmann::json updateUserEmail(const Context& context) {
    const std::string& email = context.request.value("Email");
    if (email.find('@') == std::string::npos) return envelope("0", "邮箱格式错误");
    context.account->record["Email"] = email;
    context.account->record["EmailState"] = "0";
    return envelope("1", "验证邮件已发送");
}

// LoginContacts/CancelUsers: with the code sent to the account's number (the password-recovery
// code), the account goes: it can no longer sign in, and its number may register again.
nlohmann::json cancelUsers(const Context& context) {
    const std::string phone = context.account->record.value("Phone", "");
    auto issued = context.data.recoveryCodes.find(phone);
    if (phone.empty() || issued == context.data.recoveryCodes.end() ||
        issued->second.code != context.request.value("SecutityCode")) {
        return envelope("0", "验证码错误");
    }
    context.data.recoveryCodes.erase(issued);
    const std::string userId = context.account->userId();
    context.data.bindingCodes.erase(userId);
    auto& accounts = context.data.accounts;
    accounts.erase(std::remove_if(accounts.begin(), accounts.end(),
                                  [&](const Account& account) { return account.userId() == userId; }),
                   accounts.end());
    return envelope("1", "账号已注销");
}

constexpr Endpoint kMemberSettingsEndpoints[] = {
    {"MemberContacts", "GetQrCodePath", Access::SignedIn, &qrCodePath},
    {"MemberContacts", "UpdateCompanyOptions", Access::SignedIn, &updateCompanyOptions},
    {"MemberContacts", "GetRegisPhone", Access::SignedIn, &regisPhone},
    {"MemberContacts", "UpdateRegisPhone", Access::SignedIn, &updateRegisPhone},
    {"MemberContacts", "UpdateUserEmail", Access::SignedIn, &updateUserEmail},
    {"LoginContacts", "CancelUsers", Access::SignedIn, &cancelUsers},
};

}  // namespace

EndpointTable memberSettingsEndpoints() {
    return kMemberSettingsEndpoints;
}

}  // namespace sandbox
