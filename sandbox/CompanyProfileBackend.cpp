// The demo backend's side of a company's own profile: its introduction, its contacts and its
// qualification certificates. Each changes the caller's record of companies.json in place, the
// record MemberContacts/GetCompanyInfo answers (CompanyPositionsBackend.cpp). Company accounts
// only; a missing required value is refused with status "0" and changes nothing.
//
//   MemberContacts/UpdateCompanyIntroduction
//                          CompanyName, CompanyType, CompanySize, CompanyInformation, Tel, Fax,
//                          Website, Email, Address ("region street"), Latitude, Longitude. The
//                          name also becomes the account's `CompanyName` and `LoginName`.
//   MemberContacts/UpdateCompanyContact
//                          Tel, Fax, Website, Email, Address, Latitude, Longitude.
//   MemberContacts/UpdateCompanyCertificationV2
//                          fileFlag: slot codes joined by "," ("2" business licence, "3" tax
//                          registration, "4" organisation code), one JPEG part per code, named by
//                          it. Each picture is kept for the run and served at
//                          "/portraits/<name>" (the record's "<state key>Image" holds the name);
//                          the slot's state becomes "1" (under review). A slot already under
//                          review or accepted, an unknown code or a missing picture refuses the
//                          whole upload.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sandbox/BackendServer.h"
#include "sandbox/DemoData.h"
#include "sandbox/RecordFields.h"

namespace sandbox {
namespace {

constexpr const char* kContactFields[] = {"Tel", "Fax", "Website", "Email", "Address", "Latitude", "Longitude"};
constexpr const char* kRequiredContactFields[] = {"Tel", "Address", "Latitude", "Longitude"};
constexpr const char* kIntroductionFields[] = {"CompanyName", "CompanyType", "CompanySize", "CompanyInformation"};
constexpr const char* kRequiredIntroductionFields[] = {"CompanyName", "CompanyType"};
constexpr size_t kMaxCertificateBytes = 4 * 1024 * 1024;

// The caller's company record, or nullptr for a seeker or an account without one.
nlohmann::json* ownCompany(const Context& context) {
    if (context.account->record.value("UserType", "0") == "0") return nullptr;
    return companyRecord(context.data, context.account->userId());
}

// The named values, each required one present and not empty; nullopt when one is missing.
std::optional<std::map<std::string, std::string>> readFields(const Context& context,
                                                             std::span<const char* const> names,
                                                             std::span<const char* const> required) {
    std::map<std::string, std::string> values;
    for (const char* name : names) values[name] = context.request.valueOr(name);
    for (const char* name : required)
        if (values[name].empty()) return std::nullopt;
    return values;
}

void write(nlohmann::json& record, const std::map<std::string, std::string>& values) {
    for (const auto& [name, value] : values) record[name] = value;
}

// MemberContacts/UpdateCompanyIntroduction
nlohmann::json updateCompanyIntroduction(const Context& context) {
    nlohmann::json* company = ownCompany(context);
    if (!company) return envelope("0", "仅企业账号可以修改公司信息");
    auto introduction = readFields(context, kIntroductionFields, kRequiredIntroductionFields);
    auto contact = readFields(context, kContactFields, kRequiredContactFields);
    if (!introduction || !contact) return envelope("0", "请填写完整公司介绍信息");
    write(*company, *introduction);
    write(*company, *contact);
    const std::string& name = introduction->at("CompanyName");
    context.account->record["CompanyName"] = name;
    context.account->record["LoginName"] = name;
    return envelope("1", "保存成功");
}

// MemberContacts/UpdateCompanyContact
nlohmann::json updateCompanyContact(const Context& context) {
    nlohmann::json* company = ownCompany(context);
    if (!company) return envelope("0", "仅企业账号可以修改联系方式");
    auto contact = readFields(context, kContactFields, kRequiredContactFields);
    if (!contact) return envelope("0", "带*号的选项必须填写完整");
    write(*company, *contact);
    return envelope("1", "保存成功");
}

// The state key of a slot code; nullptr for an unknown code.
const char* stateKey(const std::string& slot) {
    if (slot == "2") return "BusinessLicenseStatus";
    if (slot == "3") return "TaxRegistrationStatus";
    if (slot == "4") return "OrganizationCodeStatus";
    return nullptr;
}

bool isJpeg(const std::string& bytes) {
    return bytes.size() > 3 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xD8 && uint8_t(bytes[2]) == 0xFF;
}

// MemberContacts/UpdateCompanyCertificationV2
nlohmann::json updateCompanyCertification(const Context& context) {
    nlohmann::json* company = ownCompany(context);
    if (!company) return envelope("0", "仅企业账号可以上传资质证件");
    std::vector<std::string> slots;
    std::string slot;
    for (char c : context.request.valueOr("fileFlag") + ",") {
        if (c != ',') {
            slot += c;
            continue;
        }
        if (!slot.empty()) slots.push_back(slot);
        slot.clear();
    }
    if (slots.empty()) return envelope("0", "请选择要上传的证件");
    // Checked whole before anything is kept, so that a refusal changes nothing.
    std::vector<std::pair<const char*, const UploadedFile*>> uploads;
    for (const auto& code : slots) {
        const char* key = stateKey(code);
        if (!key) return envelope("0", "证件类型有误");
        const std::string state = fields::textOrNumber(*company, key);
        if (state == "1" || state == "2") return envelope("0", "该证件正在审核或已通过");
        const UploadedFile* picture = nullptr;
        for (const auto& file : context.request.files)
            if (file.name == code) picture = &file;
        if (!picture || !isJpeg(picture->content)) return envelope("0", "没有收到证件图片");
        if (picture->content.size() > kMaxCertificateBytes) return envelope("0", "图片太大");
        uploads.emplace_back(key, picture);
    }
    for (const auto& [key, picture] : uploads) {
        const std::string name = context.account->userId() + "-certificate-" +
                                 std::to_string(context.data.nextPortrait++) + ".jpeg";
        context.data.portraits[name] = picture->content;
        (*company)[key] = "1";
        (*company)[std::string(key) + "Image"] = name;
    }
    return envelope("1", "上传成功");
}

constexpr Endpoint kCompanyProfileEndpoints[] = {
    {"MemberContacts", "UpdateCompanyIntroduction", Access::SignedIn, &updateCompanyIntroduction},
    {"MemberContacts", "UpdateCompanyContact", Access::SignedIn, &updateCompanyContact},
    {"MemberContacts", "UpdateCompanyCertificationV2", Access::SignedIn, &updateCompanyCertification},
};

}  // namespace

EndpointTable companyProfileEndpoints() {
    return kCompanyProfileEndpoints;
}

}  // namespace sandbox
