/*
 * Loads a folder of JSON and web files into one shared DemoData and answers the app's requests
 * from it. load checks the folder and fills the data; install, called after it, binds a handler
 * for every entry of the endpoint tables, then the web files and the canned answers that no table
 * covers. Table handlers run with the data mutex held, so they read and change accounts and codes
 * without locking themselves. Registration and password recovery span several requests (get a
 * code, check it, use it), and the issued codes kept in DemoData carry the progress from one to
 * the next.
 */
#include "sandbox/DemoBackend.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

#include "sandbox/BackendServer.h"
#include "sandbox/PublicServicePages.h"
#include "sandbox/BackendText.h"
#include "sandbox/DemoData.h"
#include "sandbox/DemoSites.h"
#include "sandbox/QrCodePage.h"
#include "sandbox/RecordFields.h"

namespace sandbox {

// The parser is told not to throw, so malformed or empty text comes back as a discarded value and
// becomes the error message. By then `out` has been overwritten, so a caller must not use it after
// false.
bool readJsonFile(const std::string& path, nlohmann::json& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    out = nlohmann::json::parse(text.str(), nullptr, false);
    if (out.is_discarded()) {
        error = path + ": not valid JSON";
        return false;
    }
    return true;
}

// Builds the address from the Host header the client itself sent, so the link leads back to the
// server under the name and port by which the client reached it.
std::string webAddress(const BackendRequest& request, const std::string& path) {
    return webAddressAt("http://" + hostOf(request), path);
}

std::string webAddressAt(const std::string& origin, const std::string& path) {
    if (path.find("://") != std::string::npos) return path;
    return origin + "/home/api/" + path;
}

// Splits at the first slash: "Portraits/7.png" is looked up as controller "Portraits" and name
// "7.png". A path without a slash is not found, nor is one with a deeper folder, because
// readWebFiles stores bare file names.
bool hasWebFile(const DemoData& data, const std::string& path) {
    const auto slash = path.find('/');
    if (slash == std::string::npos) return false;
    const std::string controller = path.substr(0, slash);
    const std::string name = path.substr(slash + 1);
    return std::any_of(data.webFiles.begin(), data.webFiles.end(), [&](const DemoData::WebFile& file) {
        return file.controller == controller && file.name == name;
    });
}

// Tries the account's own HeadPortraitPath first, then a web file named after the user id, and
// gives "" when neither exists. It walks the shared accounts, so the caller must hold the data
// lock.
std::string portraitAddress(const Context& context, const std::string& userId) {
    if (userId.empty()) return "";
    for (const Account& account : context.data.accounts) {
        if (account.userId() != userId) continue;
        const auto path = account.record.find("HeadPortraitPath");
        if (path != account.record.end() && path->is_string() && !path->get<std::string>().empty())
            return webAddress(context.request, path->get<std::string>());
        // The account exists but names no picture: leaving the loop, rather than returning, lets
        // the demo portrait below be tried. An id without an account gets there too.
        break;
    }
    const std::string demo = "Portraits/" + userId + ".png";
    return hasWebFile(context.data, demo) ? webAddress(context.request, demo) : "";
}

// Header names are case-insensitive, so each is lowered before the comparison. The first Host
// header with a value wins; without one the result is the local address with no port.
std::string hostOf(const BackendRequest& request) {
    for (const auto& [name, value] : request.rawHeaders) {
        std::string lower = name;
        // The character goes in as unsigned char because tolower is undefined for negative values,
        // which a plain char may hold.
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (lower == "host" && !value.empty()) return value;
    }
    return "127.0.0.1";
}

// For handlers with Access::SignedIn only: under Access::Open the context's account is null and
// this would dereference it. A record without "UserType" counts as a personal account; one that is
// present must be text, since a number makes value() throw.
bool isCompany(const Context& context) {
    return context.account->record.value("UserType", "0") != "0";
}

// `file` is the bare name load stored, extension included. Null covers an absent file, a root that
// is no object, and a key that is missing or no array, so callers need one test. The pointer
// reaches into the shared data: use it only while the lock is held.
const nlohmann::json* fileArray(const Context& context, const char* file, const char* key) {
    auto it = context.data.files.find(file);
    if (it == context.data.files.end() || !it->second.is_object()) return nullptr;
    auto list = it->second.find(key);
    if (list == it->second.end() || !list->is_array()) return nullptr;
    return &*list;
}

// The extension is compared exactly as written, so "a.PNG" falls through to the generic type just
// as an unknown extension does.
const char* webContentType(const std::string& fileName) {
    const std::string extension = std::filesystem::path(fileName).extension().string();
    if (extension == ".html" || extension == ".htm") return "text/html; charset=utf-8";
    if (extension == ".css") return "text/css; charset=utf-8";
    if (extension == ".png") return "image/png";
    if (extension == ".jpg" || extension == ".jpeg") return "image/jpeg";
    return "application/octet-stream";
}

namespace {

// The files of "web/<Controller>/": one level of controllers, files directly inside them.
bool readWebFiles(const std::string& folder, std::vector<DemoData::WebFile>& out, std::string& error) {
    std::error_code ec;
    const std::filesystem::path web = std::filesystem::path(folder) / "web";
    // The web folder is optional: without it `out` stays empty and loading goes on. A file that
    // cannot be opened, in contrast, fails the whole load.
    if (!std::filesystem::is_directory(web, ec)) return true;
    for (const auto& controller : std::filesystem::directory_iterator(web, ec)) {
        if (!controller.is_directory()) continue;
        for (const auto& file : std::filesystem::directory_iterator(controller.path(), ec)) {
            if (!file.is_regular_file()) continue;
            std::ifstream in(file.path(), std::ios::binary);
            if (!in.is_open()) {
                error = file.path().string() + ": cannot be read";
                return false;
            }
            std::stringstream bytes;
            bytes << in.rdbuf();
            // The bytes and the content type are kept in memory, so serving a web file later does
            // not touch the disk.
            out.push_back({controller.path().filename().string(), file.path().filename().string(),
                           webContentType(file.path().filename().string()), bytes.str()});
        }
    }
    return true;
}

// An empty array passes, since all_of holds for no elements; an account may therefore list no
// login names.
bool isTextArray(const nlohmann::json& value) {
    return value.is_array() &&
           std::all_of(value.begin(), value.end(), [](const nlohmann::json& v) { return v.is_string(); });
}

// LoginContacts/Login: "11" with the account record, "00" for an unknown name, "01" for a
// wrong password. The name travels in userId before the request id's "|".
nlohmann::json login(const Context& context) {
    const std::string& password = context.request.value("userPwd");
    static_cast<void>(context.request.value("userId"));  // absent or unreadable: an error answer
    const Account* account = context.data.findAccount(context.request.userId);
    if (!account) return envelope("00", "该用户不存在");
    if (!account->acceptsPassword(password)) return envelope("01", "用户名或者密码不正确");
    return envelope("11", "登录成功", nlohmann::json::array({memberRecord(context, *account)}));
}

// HomeContacts/GetSysVersions: the running build is always current.
nlohmann::json sysVersions(const Context&) {
    return envelope("1", "", nlohmann::json::array({{{"URL", ""}, {"Message", ""}, {"UpdateType", 0}}}));
}

// The release notes of the version the app shows, and the warning every recruitment service gives.
constexpr const char* kStandingAnnouncement =
    "亲爱的用户：\n"
    "宽桥轩2.3版已经上线，本次更新如下：\n"
    "1. 首页新增“附近职位”，按距离由近到远排列，离家近的好工作一目了然；\n"
    "2. 面试邀请可以在线查看时间、地址和联系人，不能赴约时可直接拒绝；\n"
    "3. 每日签到领金币，金币可参加幸运抽奖。\n\n"
    "近期有人冒充企业以培训费、服装费、押金等名义收费，请提高警惕：正规招聘不会向求职者收取任何费用。"
    "如遇可疑情况，请联系在线客服或拨打400-820-6688（工作日9:00-18:00）。\n\n"
    "宽桥轩运营团队";

// LotteryContacts/GetHomeAnnouncement: the announcement of answers.json when it has one (under its
// signed-in rule), else the service's standing announcement for every caller.
nlohmann::json homeAnnouncement(const Context& context) {
    // install skips a canned answer whose controller and action have a coded handler, and this
    // action has one. The entry from answers.json must therefore be looked up here, with its
    // signed-in rule applied by hand, or it would have no effect. The first match wins.
    for (const auto& canned : context.data.canned) {
        if (canned.controller != "LotteryContacts" || canned.action != "GetHomeAnnouncement") continue;
        if (canned.signedIn && !context.data.signedIn(context.request)) return envelope("0", "用户验证失败");
        return canned.answer;
    }
    return envelope(
        "1", "",
        nlohmann::json::array({{{"ID", 1}, {"Title", "平台公告"}, {"Content", kStandingAnnouncement}}}));
}

// --- Registration and password recovery. Every SMS code "sent" is DemoBackend::kDemoSmsCode.

// RegisterContacts/GetPersonalSecurityCode and GetCompanySecurityCode: "00" for a number
// that has an account; otherwise "11" with the id the new account will get, under `idKey`.
nlohmann::json issueRegistrationCode(const Context& context, const char* idKey) {
    // The code, the phone and the future user id are stored together, and the later steps find
    // them by that id. The phone is tested first, so a refused number uses up no id.
    const std::string& phone = context.request.value("phoneNo");
    if (context.data.findByPhone(phone)) return envelope("00", "该手机号码已经注册过了");
    auto& codes = context.data.registrationCodes;
    // Earlier codes for this phone are dropped, so one registration per number is open at a time.
    // With nextUserId at 500, a first request yields "500"; asking again removes it and yields
    // "501", after which a check for "500" fails.
    codes.erase(std::remove_if(codes.begin(), codes.end(),
                               [&](const DemoData::IssuedCode& issued) { return issued.phone == phone; }),
                codes.end());
    // The id is taken now and not given back if the registration is abandoned, so two pending
    // registrations cannot share one.
    const std::string newUserId = std::to_string(context.data.nextUserId++);
    codes.push_back({phone, DemoBackend::kDemoSmsCode, newUserId, false});
    return envelope("11", "验证码已发送", nlohmann::json::array({{{idKey, newUserId}}}));
}

nlohmann::json personalSecurityCode(const Context& context) {
    return issueRegistrationCode(context, "userId");
}
// The client sends the id back under this same name: checkCompanySecurityCode and companyRegister
// read it from "companyNo", while the personal steps take it from the request's userId.
nlohmann::json companySecurityCode(const Context& context) {
    return issueRegistrationCode(context, "companyNo");
}

// CheckPersonalSecurityCode / CheckCompanySecurityCode: "1" when the code is the one sent
// for that id.
nlohmann::json checkRegistrationCode(const Context& context, const std::string& newUserId) {
    // An unknown or replaced id gives null and gets the same answer as a wrong code. The pointer
    // leads to the stored entry, so setting `checked` through it is what registerAccount sees in a
    // later request.
    DemoData::IssuedCode* issued = context.data.registrationCode(newUserId);
    if (!issued || issued->code != context.request.value("securityCode")) return envelope("0", "验证码错误");
    issued->checked = true;
    return envelope("1", "验证成功");
}

// The request's userId here is the id handed out with the code, which has no account yet; the
// table therefore lists this step as Open.
nlohmann::json checkPersonalSecurityCode(const Context& context) {
    return checkRegistrationCode(context, context.request.userId);
}
nlohmann::json checkCompanySecurityCode(const Context& context) {
    return checkRegistrationCode(context, context.request.value("companyNo"));
}

// PersonalRegister / CompanyRegister: the id, phone and code must be those of a checked
// code; the new account signs in with its id or its phone number.
nlohmann::json registerAccount(const Context& context, const std::string& newUserId, bool company) {
    const auto& request = context.request;
    DemoData::IssuedCode* issued = context.data.registrationCode(newUserId);
    // The steps must come in order: a code that was issued but not checked still has `checked`
    // false and stops here. Sending the right phone and code along does not replace the check.
    if (!issued || !issued->checked || issued->phone != request.value("phoneNo") ||
        issued->code != request.value("securityCode")) {
        return envelope("0", "注册信息已失效，请重新获取验证码");
    }
    // Asked again because the test in issueRegistrationCode belongs to an earlier request, and the
    // accounts may have changed since.
    if (context.data.findByPhone(issued->phone)) return envelope("0", "该手机号码已经注册过了");
    const std::string password = request.value("pwd");
    if (password.empty()) return envelope("0", "密码不能为空");
    Account account;
    account.password = password;  // already in escaped form: escaping it again changes nothing
    account.loginNames = {issued->phone};
    // "UserType" is what isCompany later compares with "0". The messaging token is derived from
    // the id alone, so id "500" gets "demo-im-token-500".
    account.record = {{"UserId", newUserId},
                      {"UserType", company ? "1" : "0"},
                      {"LoginName", company ? request.valueOr("companyNname") : issued->phone},
                      {"Phone", issued->phone},
                      {"Email", company ? request.valueOr("email") : ""},
                      {"CompanyName", company ? request.valueOr("companyNname") : ""},
                      {"Token", "demo-im-token-" + newUserId},
                      {"MachineLatitude", request.valueOr("MachineLatitude")},
                      {"MachineLongitude", request.valueOr("MachineLongitude")}};
    // This test must stay ahead of the push_back: a refusal then adds no account and leaves the
    // checked code in place, so the client can send the form again.
    if (company && request.valueOr("companyNname").empty()) return envelope("0", "企业名称不能为空");
    // Growing the vector may move its elements, so a pointer or reference to an account taken
    // before this line must not be used after it.
    context.data.accounts.push_back(account);
    // The callback is optional and runs while the request handler holds the data lock. It must not
    // wait for anything that needs that lock, such as another request.
    if (context.data.accountAdded) context.data.accountAdded(account.record);
    // The code is spent, so repeating the request with this id is refused. `issued` points into
    // this list and must not be read after the erase; the answer uses the local `account` instead.
    auto& codes = context.data.registrationCodes;
    codes.erase(std::remove_if(codes.begin(), codes.end(),
                               [&](const DemoData::IssuedCode& code) { return code.newUserId == newUserId; }),
                codes.end());
    return envelope("11", "注册成功", nlohmann::json::array({account.record}));
}

nlohmann::json personalRegister(const Context& context) {
    return registerAccount(context, context.request.userId, false);
}
nlohmann::json companyRegister(const Context& context) {
    return registerAccount(context, context.request.value("companyNo"), true);
}

// LoginContacts/GetForgetPwdSecurityCode: "11" and a code for a number with an account,
// "00" otherwise.
nlohmann::json forgetPwdSecurityCode(const Context& context) {
    const std::string& phone = context.request.value("phoneNo");
    if (!context.data.findByPhone(phone)) return envelope("00", "该用户不存在");
    // Assigning replaces an earlier entry for the number together with its `checked` flag, so
    // asking for a new code means checking it again. The id field stays empty because recovery is
    // keyed by phone.
    context.data.recoveryCodes[phone] = {phone, DemoBackend::kDemoSmsCode, {}, false};
    return envelope("11", "验证码已发送");
}

// Marks the stored entry as checked, which resetForgetPassword demands. A wrong code leaves the
// entry as it was, so the user can try again.
nlohmann::json checkForgetPwdSecurityCode(const Context& context) {
    auto it = context.data.recoveryCodes.find(context.request.value("phoneNo"));
    if (it == context.data.recoveryCodes.end() || it->second.code != context.request.value("securityCode")) {
        return envelope("0", "验证码错误");
    }
    it->second.checked = true;
    return envelope("1", "验证成功");
}

// ResetForgetPassword: only after the code was checked, and only with that same code sent
// along: the number alone must not be enough to take an account over.
nlohmann::json resetForgetPassword(const Context& context) {
    const std::string& phone = context.request.value("phoneNo");
    auto it = context.data.recoveryCodes.find(phone);
    if (it == context.data.recoveryCodes.end() || !it->second.checked ||
        it->second.code != context.request.valueOr("securityCode")) {
        return envelope("0", "请先验证手机号码");
    }
    Account* account = context.data.findByPhone(phone);
    const std::string password = context.request.value("userPwd");
    // An empty password is refused before anything changes, and the recovery entry survives for
    // another attempt.
    if (!account || password.empty()) return envelope("0", "该用户不存在");
    account->password = password;
    // One checked code allows one reset; a further reset starts again with forgetPwdSecurityCode.
    // The erase also ends the life of `it`.
    context.data.recoveryCodes.erase(it);
    return envelope("1", "密码重置成功");
}

// ResetPassword: the signed-in user's old password (as stored by the app) for a new one.
nlohmann::json resetPassword(const Context& context) {
    // The table lists this action as Open, so the context carries no account: the loop finds it by
    // the request's userId, and the old password must match before the new one is stored. An
    // unknown id falls out of the loop to the last answer.
    const std::string& oldPassword = context.request.value("oldPwd");
    const std::string& newPassword = context.request.value("newPwd");
    for (auto& account : context.data.accounts) {
        if (account.userId() != context.request.userId) continue;
        if (!account.acceptsPassword(oldPassword)) return envelope("0", "原始密码错误");
        if (newPassword.empty()) return envelope("0", "新密码不能为空");
        account.password = newPassword;
        return envelope("1", "密码修改成功");
    }
    return envelope("0", "用户验证失败");
}

// Accounts: login, registration, password recovery and change.
constexpr Endpoint kAccountEndpoints[] = {
    {"LoginContacts", "Login", Access::Open, &login},
    {"HomeContacts", "GetSysVersions", Access::Open, &sysVersions},
    {"LotteryContacts", "GetHomeAnnouncement", Access::Open, &homeAnnouncement},
    {"RegisterContacts", "GetPersonalSecurityCode", Access::Open, &personalSecurityCode},
    {"RegisterContacts", "GetCompanySecurityCode", Access::Open, &companySecurityCode},
    {"RegisterContacts", "CheckPersonalSecurityCode", Access::Open, &checkPersonalSecurityCode},
    {"RegisterContacts", "CheckCompanySecurityCode", Access::Open, &checkCompanySecurityCode},
    {"RegisterContacts", "PersonalRegister", Access::Open, &personalRegister},
    {"RegisterContacts", "CompanyRegister", Access::Open, &companyRegister},
    {"LoginContacts", "GetForgetPwdSecurityCode", Access::Open, &forgetPwdSecurityCode},
    {"LoginContacts", "CheckForgetPwdSecurityCode", Access::Open, &checkForgetPwdSecurityCode},
    {"LoginContacts", "ResetForgetPassword", Access::Open, &resetForgetPassword},
    {"LoginContacts", "ResetPassword", Access::Open, &resetPassword},
};

}  // namespace

// Gives the rest of the program access to handlers that are private to this source. The table has
// static storage, so it stays valid for as long as the returned EndpointTable is used.
EndpointTable accountEndpoints() {
    return kAccountEndpoints;
}

// One line per group of screens, each table in a file of its own.
std::vector<EndpointTable> allEndpoints() {
    // install walks this list, so a table left out of it has no handlers. An action listed in a
    // table also takes precedence over an entry for it in answers.json.
    return {
        accountEndpoints(),
        shareEndpoints(),
        homeAdsEndpoints(),
        memberSettingsEndpoints(),
        jobSearchEndpoints(),
        positionPagesEndpoints(),
        companyPagesEndpoints(),
        favouritesEndpoints(),
        positionActionsEndpoints(),
        seekerHomeEndpoints(),
        resumeEndpoints(),
        companyPositionsEndpoints(),
        companyProfileEndpoints(),
        resumeStateEndpoints(),
        resumeOverviewEndpoints(),
        companyHomeEndpoints(),
        companyCentreEndpoints(),
        messagingContactsEndpoints(),
        chatRoomsEndpoints(),
        communityEndpoints(),
        companyResumeEndpoints(),
        companyResumeSearchEndpoints(),
        communityMessagesEndpoints(),
        communityFollowEndpoints(),
        rewardsEndpoints(),
    };
}

// Only remembers the folder; nothing is read until load. The data is held by a shared pointer
// because the handlers made by install keep it as well.
DemoBackend::DemoBackend(std::string dataFolder)
    : data_(std::make_shared<DemoData>()), folder_(std::move(dataFolder)) {}

// Handlers already installed hold their own reference to the data, so they go on answering after
// this object is gone.
DemoBackend::~DemoBackend() = default;

// Everything is read and checked into local variables first and moved into the shared data only at
// the end. A failure at any file returns false with the reason and leaves the data as it was.
bool DemoBackend::load(std::string* error) {
    std::string reason;
    // `error` may be null when the caller only wants the result. Returning false from here lets
    // each check report and leave in a single statement.
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };

    nlohmann::json accountsFile;
    const std::string accountsPath = folder_ + "/accounts.json";
    if (!readJsonFile(accountsPath, accountsFile, reason)) return fail(reason);
    if (!accountsFile.is_object() || !accountsFile.contains("accounts") ||
        !accountsFile["accounts"].is_array()) {
        return fail(accountsPath + ": expected an object with an \"accounts\" array");
    }
    std::vector<Account> accounts;
    for (std::size_t i = 0; i < accountsFile["accounts"].size(); ++i) {
        const auto& entry = accountsFile["accounts"][i];
        const std::string where = accountsPath + ": account " + std::to_string(i);
        if (!entry.is_object() || !entry.contains("password") || !entry["password"].is_string()) {
            return fail(where + " has no text \"password\"");
        }
        if (!entry.contains("record") || !entry["record"].is_object() ||
            !entry["record"].contains("UserId") || !entry["record"]["UserId"].is_string() ||
            entry["record"]["UserId"].get<std::string>().empty()) {
            return fail(where + " has no \"record\" with a text \"UserId\"");
        }
        // Login names are optional, but when given they must be texts: the conversion to a vector
        // of strings further down would throw on another type.
        if (entry.contains("loginNames") && !isTextArray(entry["loginNames"])) {
            return fail(where + ": \"loginNames\" must be an array of texts");
        }
        Account account;
        account.password = entry["password"].get<std::string>();
        account.record = entry["record"];
        if (entry.contains("loginNames"))
            account.loginNames = entry["loginNames"].get<std::vector<std::string>>();
        accounts.push_back(std::move(account));
    }

    std::vector<CannedAnswer> canned;
    const std::string answersPath = folder_ + "/answers.json";
    // answers.json may be absent, and then there are no canned answers. Once it can be opened, its
    // mistakes fail the load like those of accounts.json.
    if (std::ifstream(answersPath).good()) {
        nlohmann::json answersFile;
        if (!readJsonFile(answersPath, answersFile, reason)) return fail(reason);
        if (!answersFile.is_object() || !answersFile.contains("answers") ||
            !answersFile["answers"].is_array()) {
            return fail(answersPath + ": expected an object with an \"answers\" array");
        }
        for (std::size_t i = 0; i < answersFile["answers"].size(); ++i) {
            const auto& entry = answersFile["answers"][i];
            const std::string where = answersPath + ": answer " + std::to_string(i);
            if (!entry.is_object() || !entry.contains("controller") || !entry["controller"].is_string() ||
                !entry.contains("action") || !entry["action"].is_string() || !entry.contains("answer") ||
                !entry["answer"].is_object()) {
                return fail(where + " needs text \"controller\" and \"action\" and an object \"answer\"");
            }
            if (entry.contains("signedIn") && !entry["signedIn"].is_boolean()) {
                return fail(where + ": \"signedIn\" must be true or false");
            }
            // Without "signedIn" the answer is open to every caller.
            canned.push_back({entry["controller"].get<std::string>(), entry["action"].get<std::string>(),
                              entry.value("signedIn", false), entry["answer"]});
        }
    }

    std::map<std::string, nlohmann::json> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
        const auto name = entry.path().filename().string();
        // The two files read above have shapes of their own and are left out. Each other JSON file
        // is kept whole under its bare name, the key fileArray looks it up by.
        if (entry.path().extension() != ".json" || name == "accounts.json" || name == "answers.json")
            continue;
        if (!readJsonFile(entry.path().string(), files[name], reason)) return fail(reason);
    }

    std::vector<DemoData::WebFile> webFiles;
    if (!readWebFiles(folder_, webFiles, reason)) return fail(reason);

    // Taken only now, so requests are not held up while the disk is read, and they see either the
    // old contents or the new, not a mixture.
    std::lock_guard lock(data_->mutex);
    data_->accounts = std::move(accounts);
    data_->canned = std::move(canned);
    data_->files = std::move(files);
    data_->webFiles = std::move(webFiles);
    // The clock starts before the seeds because some of them are stamped relative to it, and the
    // seeds run after the moves because all they are given is the filled DemoData.
    data_->clock.start();
    seedFavourites(*data_);
    seedResumes(*data_);
    seedApplications(*data_);
    seedCollectedResumes(*data_);
    seedFollows(*data_);
    return true;
}

// Whatever collectedPositions and appliedPositions held is discarded, including entries added
// since load, so set the clock before clients start working. Without the clearing, the seeding
// would run on top of entries stamped by the previous clock.
void DemoBackend::setClock(std::function<int64_t()> nowMillis) {
    std::lock_guard lock(data_->mutex);
    data_->clock.use(std::move(nowMillis));
    // The seeds stamped at load count back from the new start.
    data_->collectedPositions.clear();
    data_->appliedPositions.clear();
    seedFavourites(*data_);
    seedApplications(*data_);
}

// Looks through the user's application states for this position and skips those without an
// "Interview". No states for the user, or no such entry, gives nullopt.
std::optional<int64_t> DemoBackend::interviewAt(const std::string& userId, const std::string& positionId) const {
    std::lock_guard lock(data_->mutex);
    const auto states = data_->applicationStates.find(userId);
    if (states == data_->applicationStates.end()) return std::nullopt;
    for (const auto& state : states->second)
        if (fields::textOrNumber(state, "PositionId") == positionId && state.contains("Interview"))
            return sandbox::interviewAt(*data_, state["Interview"]);
    return std::nullopt;
}

// Replaces any earlier callback; an empty function switches the notice off, since registerAccount
// tests it before calling. Accounts read by load are not reported.
void DemoBackend::setAccountAdded(std::function<void(const nlohmann::json& record)> added) {
    std::lock_guard lock(data_->mutex);
    data_->accountAdded = std::move(added);
}

// Replaces any earlier callback. The lock is needed because installed handlers may be using the
// data on other threads at that moment.
void DemoBackend::setGroupChanged(std::function<void(const std::string& groupId, const std::string& name,
                                                     const std::vector<std::string>& members)>
                                      changed) {
    std::lock_guard lock(data_->mutex);
    data_->groupChanged = std::move(changed);
}

// Call load first: the web files and canned answers are bound from what the data holds now, so
// ones loaded later need another install. Table handlers read the shared data on each request and
// see later changes.
void DemoBackend::install(BackendServer& server) const {
    std::shared_ptr<DemoData> data = data_;
    auto notSignedIn = [] { return envelope("0", "用户验证失败"); };

    // Remembers each controller and action pair that has a handler in code, so the canned answers
    // at the end can stay clear of them.
    std::vector<std::pair<std::string, std::string>> coded;
    for (const EndpointTable& table : allEndpoints()) {
        for (const Endpoint& endpoint : table) {
            coded.emplace_back(endpoint.controller, endpoint.action);
            server.handle(endpoint.controller, endpoint.action,
                          [data, endpoint, notSignedIn](const BackendRequest& request) -> nlohmann::json {
                              // Held for the whole answer, so two requests cannot interleave their
                              // changes, and the account pointer and other references into the
                              // data stay valid until the handler returns.
                              std::lock_guard lock(data->mutex);
                              // Stays null for an endpoint that is not SignedIn; such a handler
                              // must not use context.account.
                              Account* account = nullptr;
                              if (endpoint.access == Access::SignedIn) {
                                  account = data->signedIn(request);
                                  if (!account) return notSignedIn();
                              }
                              return endpoint.answer(Context{*data, request, account});
                          });
        }
    }

    // These run before this function takes the data lock below, so they are free to lock the data
    // themselves.
    installQrCodePage(server);
    installPublicServicePages(server);
    installPositionSharePage(server, data);
    installPortraitPages(server, data);
    installCommunityPages(server, data, folder_);
    installDemoSites(server, data, folder_);

    std::lock_guard lock(data->mutex);
    for (const auto& file : data->webFiles) {
        // Each handler captures its own copy of the file, so serving it needs no lock and a later
        // load does not change it.
        server.handleRaw(file.controller, file.name, [file](const BackendRequest&) {
            return RawAnswer{200, file.body, file.contentType};
        });
        // The user agreement also stands where the app opens it: web.productAddress + "/services.html".
        if (file.controller == "Pages" && file.name == "services.html") {
            server.handlePage("/home/services.html", [file](const std::string&) {
                return RawAnswer{200, file.body, file.contentType};
            });
        }
    }
    for (const auto& canned : data->canned) {
        // The coded handler wins. An entry for LotteryContacts/GetHomeAnnouncement, for example,
        // is skipped here and served by homeAnnouncement instead.
        if (std::find(coded.begin(), coded.end(), std::pair(canned.controller, canned.action)) !=
            coded.end()) {
            continue;
        }
        server.handle(canned.controller, canned.action,
                      [data, answer = canned.answer, signedIn = canned.signedIn,
                       notSignedIn](const BackendRequest& request) -> nlohmann::json {
                          // The lock covers only the sign-in test, which reads shared data; the
                          // answer itself is a copy owned by the handler.
                          if (signedIn) {
                              std::lock_guard lock(data->mutex);
                              if (!data->signedIn(request)) return notSignedIn();
                          }
                          return answer;
                      });
    }
}

// Counts the accounts registered since load as well as those from accounts.json.
std::size_t DemoBackend::accountCount() const {
    std::lock_guard lock(data_->mutex);
    return data_->accounts.size();
}

}  // namespace sandbox
