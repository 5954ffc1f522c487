// The demo backend's side of the seeker's resume editors: the personal information, the job
// intention, the education and work-experience entries and the signature.
//
// Every person account has one resume, kept in DemoData::resumes for the run: the seeds of
// resumes.json, and an empty resume made on first use for any other seeker (registrations
// included). The personal information of a resume never filled reads "未填写" where the backend
// writes it. Company accounts have no resume: its actions refuse them.
//
// Edits check what they need: a required value that is absent or empty, or an `ID` that names
// no entry of the caller's, is refused with status "0" and a message, and changes nothing.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "sandbox/BackendServer.h"
#include "sandbox/DemoData.h"

namespace sandbox {
namespace {

constexpr const char* kNotFilled = "未填写";

// The texts of the personal information, as GetUserInfo and UpdatePersonalInfo name them.
constexpr const char* kPersonalTexts[] = {
    "RealName", "Gender",        "Birthday",
    "Phone",    "NativeLand",    "JobStatus",
    "Living",   "WorkYears",     "EducationalBackground",
    "CardType", "CardId",        "Email",
    "Salary",   "MaritalStatus", "SelfIntroduction",
};
// Of those, the ones a fresh resume leaves to "未填写" (the others start empty, or from the account).
constexpr const char* kNotFilledTexts[] = {
    "RealName", "Birthday", "NativeLand", "JobStatus", "Living",        "WorkYears", "EducationalBackground",
    "CardType", "CardId",   "Email",      "Salary",    "MaritalStatus",
};
// What a saved personal information must hold: the form's required rows.
constexpr const char* kPersonalRequired[] = {
    "RealName",  "Gender", "Birthday",   "JobStatus",
    "WorkYears", "Living", "NativeLand", "EducationalBackground",
};
constexpr const char* kObjectiveTexts[] = {"JobType", "Area",     "Position",
                                           "Salary",  "DutyTime", "SelfIntroduction"};
constexpr const char* kObjectiveRequired[] = {"JobType", "Area", "Position", "Salary", "DutyTime"};

// One kind of resume entry: its list in the resume, its texts and the ones a save needs.
struct EntryKind {
    std::vector<nlohmann::json> DemoData::SeekerResume::*list;
    std::vector<const char*> texts;
    std::vector<const char*> required;
    const char* noun;  // for the messages
};

const EntryKind kEducation{&DemoData::SeekerResume::education,
                           {"StartTime", "EndTime", "EducationalInstitutions", "Specialty", "SpecialtyDesc"},
                           {"StartTime", "EndTime", "EducationalInstitutions", "Specialty"},
                           "教育背景"};
const EntryKind kWork{&DemoData::SeekerResume::work,
                      {"StartTime", "EndTime", "ExperienceCompany", "Position", "ExperienceContent"},
                      {"StartTime", "EndTime", "ExperienceCompany", "Position"},
                      "工作经验"};

std::string textOf(const nlohmann::json& record, const char* key) {
    auto it = record.find(key);
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool isPerson(const Account& account) {
    return textOf(account.record, "UserType") == "0";
}

nlohmann::json noResume() {
    return envelope("0", "企业账号没有个人简历");
}

// The first of names that the request lacks or sends empty, or "" when it has them all.
template <class Names>
std::string firstMissing(const BackendRequest& request, const Names& names) {
    for (const char* name : names) {
        if (request.valueOr(name).empty()) return name;
    }
    return {};
}

std::string firstMissing(const BackendRequest& request, std::initializer_list<const char*> names) {
    return firstMissing<std::initializer_list<const char*>>(request, names);
}

nlohmann::json missing(const std::string& name) {
    return envelope("0", "必填项未填写：" + name);
}

// The caller's resume; null for a company.
DemoData::SeekerResume* callersResume(const Context& context) {
    return context.account && isPerson(*context.account) ? &context.data.resumes[context.account->userId()]
                                                         : nullptr;
}

std::vector<nlohmann::json>::iterator findEntry(std::vector<nlohmann::json>& entries, const std::string& id) {
    return std::find_if(entries.begin(), entries.end(), [&](const nlohmann::json& entry) {
        return !id.empty() && textOf(entry, "ID") == id;
    });
}

// --- Personal information

nlohmann::json personalRecord(const DemoData::SeekerResume& resume, const Account& account) {
    nlohmann::json record = nlohmann::json::object();
    for (const char* key : kPersonalTexts) record[key] = textOf(resume.personal, key);
    for (const char* key : kNotFilledTexts) {
        if (!resume.personal.contains(key)) record[key] = kNotFilled;
    }
    // The account's own phone and e-mail stand in until the seeker saves the form.
    for (const char* key : {"Phone", "Email"}) {
        if (textOf(record, key).empty() || textOf(record, key) == kNotFilled) {
            const std::string own = textOf(account.record, key);
            if (!own.empty()) record[key] = own;
        }
    }
    record["CompanyName"] = textOf(account.record, "CompanyName");
    auto secrecy = resume.personal.find("IsSecrecy");
    record["IsSecrecy"] = secrecy != resume.personal.end() && secrecy->is_boolean() && secrecy->get<bool>();
    return record;
}

// MemberContacts/GetUserInfo: the seeker's personal information as its only record.
nlohmann::json getUserInfo(const Context& context) {
    DemoData::SeekerResume* resume = callersResume(context);
    if (!resume) return noResume();
    return envelope("1", "", nlohmann::json::array({personalRecord(*resume, *context.account)}));
}

// MemberContacts/UpdatePersonalInfo: every text sent replaces the stored one; the account's
// login name follows the real name, as the app's stored account does.
nlohmann::json updatePersonalInfo(const Context& context) {
    DemoData::SeekerResume* resume = callersResume(context);
    if (!resume) return noResume();
    if (auto name = firstMissing(context.request, kPersonalRequired); !name.empty()) return missing(name);
    for (const char* key : kPersonalTexts) {
        if (context.request.has(key)) resume->personal[key] = context.request.valueOr(key);
    }
    if (context.request.has("IsSecrecy"))
        resume->personal["IsSecrecy"] = context.request.valueOr("IsSecrecy") == "1";
    context.account->record["LoginName"] = context.request.valueOr("RealName");
    return envelope("1", "保存成功");
}

// --- Job intention

// MemberContacts/GetCareerObjective: the intention as the only record.
nlohmann::json getCareerObjective(const Context& context) {
    DemoData::SeekerResume* resume = callersResume(context);
    if (!resume || resume->objective.is_null()) return envelope("0", "您还没有填写求职意向");
    return envelope("1", "", nlohmann::json::array({resume->objective}));
}

void writeObjective(const Context& context, nlohmann::json& objective) {
    for (const char* key : kObjectiveTexts) objective[key] = context.request.valueOr(key);
}

// MemberContacts/AddCareerObjective: a seeker has one intention, so adding again rewrites it
// under the id it has.
nlohmann::json addCareerObjective(const Context& context) {
    DemoData::SeekerResume* resume = callersResume(context);
    if (!resume) return noResume();
    if (auto name = firstMissing(context.request, kObjectiveRequired); !name.empty()) return missing(name);
    if (resume->objective.is_null())
        resume->objective = {{"ID", std::to_string(context.data.nextResumeEntryId++)}};
    writeObjective(context, resume->objective);
    return envelope("1", "保存成功");
}

// MemberContacts/UpdateCareerObjective: the intention named by `ID`.
nlohmann::json updateCareerObjective(const Context& context) {
    DemoData::SeekerResume* resume = callersResume(context);
    if (!resume) return noResume();
    if (auto name = firstMissing(context.request, {"ID"}); !name.empty()) return missing(name);
    if (resume->objective.is_null() || textOf(resume->objective, "ID") != context.request.valueOr("ID"))
        return envelope("0", "没有找到该求职意向");
    if (auto name = firstMissing(context.request, kObjectiveRequired); !name.empty()) return missing(name);
    writeObjective(context, resume->objective);
    return envelope("1", "保存成功");
}

// --- Education and work experience

nlohmann::json listEntries(const Context& context, const EntryKind& kind) {
    DemoData::SeekerResume* resume = callersResume(context);
    if (!resume) return noResume();
    const auto& entries = resume->*kind.list;
    nlohmann::json list = nlohmann::json::array();
    for (const auto& entry : entries) {
        nlohmann::json item = entry;
        item["UserId"] = context.account->userId();
        list.push_back(std::move(item));
    }
    // An empty list comes with a failure status, as the backend answers it.
    return list.empty() ? envelope("0", std::string("暂无") + kind.noun, std::move(list))
                        : envelope("1", "", std::move(list));
}

void writeEntry(const Context& context, const EntryKind& kind, nlohmann::json& entry) {
    for (const char* key : kind.texts) entry[key] = context.request.valueOr(key);
}

nlohmann::json addEntry(const Context& context, const EntryKind& kind) {
    DemoData::SeekerResume* resume = callersResume(context);
    if (!resume) return noResume();
    if (auto name = firstMissing(context.request, kind.required); !name.empty()) return missing(name);
    nlohmann::json entry = {{"ID", std::to_string(context.data.nextResumeEntryId++)}};
    writeEntry(context, kind, entry);
    (resume->*kind.list).push_back(std::move(entry));
    return envelope("1", "添加成功");
}

nlohmann::json updateEntry(const Context& context, const EntryKind& kind) {
    DemoData::SeekerResume* resume = callersResume(context);
    if (!resume) return noResume();
    if (auto name = firstMissing(context.request, {"ID"}); !name.empty()) return missing(name);
    auto& entries = resume->*kind.list;
    auto entry = findEntry(entries, context.request.valueOr("ID"));
    if (entry == entries.end()) return envelope("0", std::string("没有找到该") + kind.noun);
    if (auto name = firstMissing(context.request, kind.required); !name.empty()) return missing(name);
    writeEntry(context, kind, *entry);
    return envelope("1", "保存成功");
}

nlohmann::json deleteEntry(const Context& context, const EntryKind& kind) {
    DemoData::SeekerResume* resume = callersResume(context);
    if (!resume) return noResume();
    if (auto name = firstMissing(context.request, {"ID"}); !name.empty()) return missing(name);
    auto& entries = resume->*kind.list;
    auto entry = findEntry(entries, context.request.valueOr("ID"));
    if (entry == entries.end()) return envelope("0", std::string("没有找到该") + kind.noun);
    entries.erase(entry);
    return envelope("1", "删除成功");
}

// One endpoint per action and kind of entry.
template <nlohmann::json (*Action)(const Context&, const EntryKind&), const EntryKind& Kind>
nlohmann::json entryEndpoint(const Context& context) {
    return Action(context, Kind);
}

// --- Signature

// MemberContacts/UpdateUserSignature: any account's; the login answer carries it from now on.
// The app sends it on one line; an empty one clears it.
nlohmann::json updateUserSignature(const Context& context) {
    if (!context.request.has("Signature")) return missing("Signature");
    context.account->record["Signature"] = context.request.valueOr("Signature");
    return envelope("1", "修改成功");
}

constexpr Endpoint kResumeEndpoints[] = {
    {"MemberContacts", "GetUserInfo", Access::SignedIn, &getUserInfo},
    {"MemberContacts", "UpdatePersonalInfo", Access::SignedIn, &updatePersonalInfo},
    {"MemberContacts", "GetCareerObjective", Access::SignedIn, &getCareerObjective},
    {"MemberContacts", "AddCareerObjective", Access::SignedIn, &addCareerObjective},
    {"MemberContacts", "UpdateCareerObjective", Access::SignedIn, &updateCareerObjective},
    {"MemberContacts", "GetVictoryEducation", Access::SignedIn, &entryEndpoint<&listEntries, kEducation>},
    {"MemberContacts", "AddVictoryEducation", Access::SignedIn, &entryEndpoint<&addEntry, kEducation>},
    {"MemberContacts", "UpdateVictoryEducation", Access::SignedIn, &entryEndpoint<&updateEntry, kEducation>},
    {"MemberContacts", "DeleteVictoryEducation", Access::SignedIn, &entryEndpoint<&deleteEntry, kEducation>},
    {"MemberContacts", "GetVictoryWorkExperience", Access::SignedIn, &entryEndpoint<&listEntries, kWork>},
    {"MemberContacts", "AddVictoryWorkExperience", Access::SignedIn, &entryEndpoint<&addEntry, kWork>},
    {"MemberContacts", "UpdateVictoryWorkExperience", Access::SignedIn, &entryEndpoint<&updateEntry, kWork>},
    {"MemberContacts", "DeleteVictoryWorkExperience", Access::SignedIn, &entryEndpoint<&deleteEntry, kWork>},
    {"MemberContacts", "UpdateUserSignature", Access::SignedIn, &updateUserSignature},
};

// The entries of a seed list that are objects, with ids.
std::vector<nlohmann::json> seedEntries(const nlohmann::json& seed, const char* key, long& nextId) {
    std::vector<nlohmann::json> entries;
    auto list = seed.find(key);
    if (list == seed.end() || !list->is_array()) return entries;
    for (const auto& entry : *list) {
        if (!entry.is_object()) continue;
        nlohmann::json kept = entry;
        if (textOf(kept, "ID").empty()) kept["ID"] = std::to_string(nextId++);
        entries.push_back(std::move(kept));
    }
    return entries;
}

}  // namespace

EndpointTable resumeEndpoints() {
    return kResumeEndpoints;
}

void seedResumes(DemoData& data) {
    auto file = data.files.find("resumes.json");
    if (file == data.files.end() || !file->second.is_object()) return;
    auto seeds = file->second.find("resumes");
    if (seeds == file->second.end() || !seeds->is_array()) return;
    data.resumes.clear();
    // Ids of new entries follow the largest seeded one.
    for (const auto& seed : *seeds) {
        for (const char* list : {"educationInfo", "workExperienceInfo"}) {
            if (!seed.is_object() || !seed.contains(list) || !seed[list].is_array()) continue;
            for (const auto& entry : seed[list]) {
                const long id = std::atol(entry.is_object() ? textOf(entry, "ID").c_str() : "");
                data.nextResumeEntryId = std::max(data.nextResumeEntryId, id + 1);
            }
        }
        if (seed.is_object() && seed.contains("objective") && seed["objective"].is_object()) {
            const long id = std::atol(textOf(seed["objective"], "ID").c_str());
            data.nextResumeEntryId = std::max(data.nextResumeEntryId, id + 1);
        }
    }
    for (const auto& seed : *seeds) {
        const std::string user = seed.is_object() ? textOf(seed, "UserId") : std::string();
        if (user.empty()) continue;
        DemoData::SeekerResume resume;
        if (seed.contains("personal") && seed["personal"].is_object()) resume.personal = seed["personal"];
        if (seed.contains("objective") && seed["objective"].is_object()) {
            resume.objective = seed["objective"];
            if (textOf(resume.objective, "ID").empty())
                resume.objective["ID"] = std::to_string(data.nextResumeEntryId++);
        }
        resume.education = seedEntries(seed, "educationInfo", data.nextResumeEntryId);
        resume.work = seedEntries(seed, "workExperienceInfo", data.nextResumeEntryId);
        data.resumes[user] = std::move(resume);
    }
}

std::optional<ResumeCompleteness> resumeCompleteness(const Context& context, const std::string& userId) {
    const auto found = context.data.resumes.find(userId);
    if (found == context.data.resumes.end()) return std::nullopt;
    const DemoData::SeekerResume& resume = found->second;
    auto filled = [](const nlohmann::json& record, std::initializer_list<const char*> keys) {
        return record.is_object() && std::all_of(keys.begin(), keys.end(), [&](const char* key) {
                   const std::string value = textOf(record, key);
                   return !value.empty() && value != kNotFilled;
               });
    };
    const struct {
        const char* name;
        int weight;
        bool filled;
    } parts[] = {
        {"头像", 10, !portraitAddress(context, userId).empty()},
        {"个人信息", 20,
         filled(resume.personal,
                {"RealName", "Gender", "Birthday", "Phone", "Living", "WorkYears", "EducationalBackground"})},
        {"求职意向", 20, filled(resume.objective, {"Position", "Area", "Salary", "JobType", "DutyTime"})},
        {"教育经历", 15, !resume.education.empty()},
        {"工作经历", 20, !resume.work.empty()},
        {"自我介绍", 15, filled(resume.personal, {"SelfIntroduction"})},
    };
    ResumeCompleteness completeness;
    for (const auto& part : parts) {
        if (part.filled)
            completeness.percent += part.weight;
        else
            completeness.missing.push_back(part.name);
    }
    return completeness;
}

std::string completenessNote(const ResumeCompleteness& completeness) {
    const std::string share = "简历完整度" + std::to_string(completeness.percent) + "%：";
    if (completeness.missing.empty()) return share + "简历已完善，企业可以看到您的全部信息";
    std::string parts;
    for (std::size_t i = 0; i < completeness.missing.size(); ++i) {
        if (i > 0) parts += i + 1 == completeness.missing.size() ? "和" : "、";
        parts += completeness.missing[i];
    }
    return share + "补充" + parts + "，完整度可达100%，更容易被企业看到";
}

nlohmann::json fullResume(const Context& context, const std::string& userId) {
    DemoData& data = context.data;
    Account* account = data.findAccount(userId);
    auto found = data.resumes.find(userId);
    if (found == data.resumes.end() && !(account && isPerson(*account))) return nullptr;
    const DemoData::SeekerResume& resume = data.resumes[userId];
    static const Account kNoAccount;
    nlohmann::json record = personalRecord(resume, account ? *account : kNoAccount);
    record.erase("CompanyName");
    record["UserId"] = userId;
    record["gender"] = record["Gender"];
    // The intention: the resume keeps its own self-introduction beside the intention's.
    if (resume.objective.is_object()) {
        for (const char* key : {"JobType", "Area", "Position", "Salary", "DutyTime"})
            record[key] = textOf(resume.objective, key);
        record["ObjSelfIntroduction"] = textOf(resume.objective, "SelfIntroduction");
        record["PostName"] = textOf(resume.objective, "Position");
    } else {
        for (const char* key :
             {"JobType", "Area", "Position", "Salary", "DutyTime", "ObjSelfIntroduction", "PostName"})
            record[key] = "";
    }
    if (account) {
        record["Signature"] = textOf(account->record, "Signature");
        record["LoginName"] = textOf(account->record, "LoginName");
    }
    record["Path"] = portraitAddress(context, userId);
    record["headPath"] = record["Path"];
    record["educationInfo"] = resume.education;
    record["workExperienceInfo"] = resume.work;
    return record;
}

}  // namespace sandbox
