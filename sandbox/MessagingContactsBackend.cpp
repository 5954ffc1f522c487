// The demo backend's answers to the messaging screens' look-ups of one user and one group, as
// the chat lists and message cells ask for names and portraits they do not have yet. A company
// of companies.json that chats without an account of its own is known by its CompanyName.
//   chatgroups.json  {"groups": [{"GroupId", "GroupName", "Owner" (a user id), "Members": [user
//                    ids], "TotalCount", "Category", "Info", "Portrait" (a web file, optional)}]}
// The demo portraits are the web files "Portraits/<user id>.png"; an uploaded portrait of the
// account comes first.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

#include "sandbox/BackendText.h"
#include "sandbox/DemoData.h"
#include "sandbox/RecordFields.h"

namespace sandbox {

namespace {

constexpr const char* kGroupsFile = "chatgroups.json";
constexpr const char* kCompaniesFile = "companies.json";

bool hasWebFile(const DemoData& data, const std::string& path) {
    const auto slash = path.find('/');
    if (slash == std::string::npos) return false;
    const std::string controller = path.substr(0, slash);
    const std::string name = path.substr(slash + 1);
    return std::any_of(data.webFiles.begin(), data.webFiles.end(), [&](const DemoData::WebFile& file) {
        return file.controller == controller && file.name == name;
    });
}

// The address of a demo portrait on the host the request came in on; "" when there is none.
std::string demoPortrait(const Context& context, const std::string& path) {
    return hasWebFile(context.data, path) ? webAddress(context.request, path) : std::string();
}

std::string userPortrait(const Context& context, const Account& account) {
    const std::string uploaded = fields::textOrNumber(account.record, "HeadPortraitPath");
    if (!uploaded.empty()) return uploaded;
    return demoPortrait(context, "Portraits/" + account.userId() + ".png");
}

// The record of a data file's list whose id field holds the id; nullptr when there is none.
const nlohmann::json* findContactRecord(const DemoData& data, const char* fileName, const char* listKey,
                                        const char* idKey, const std::string& id) {
    auto file = data.files.find(fileName);
    if (file == data.files.end() || id.empty()) return nullptr;
    auto records = file->second.find(listKey);
    if (records == file->second.end() || !records->is_array()) return nullptr;
    for (const auto& record : *records) {
        if (record.is_object() && fields::textOrNumber(record, idKey) == id) return &record;
    }
    return nullptr;
}

// VexaroContacts/GetSingleUserInfo: clientUserId names the user looked up; its id, name and
// portrait as one row. An account comes first, then a company of that id.
nlohmann::json singleUserInfo(const Context& context) {
    const std::string& wanted = context.request.value("clientUserId");
    const Account* account = nullptr;
    for (const auto& candidate : context.data.accounts) {
        if (!wanted.empty() && candidate.userId() == wanted) account = &candidate;
    }
    if (!account) {
        // A company of companies.json that has no account of its own but chats as the user of its id.
        const nlohmann::json* company =
            findContactRecord(context.data, kCompaniesFile, "companies", "CompanyId", wanted);
        if (!company) return envelope("0", "该用户不存在");
        return envelope("1", "",
                        nlohmann::json::array({{{"UserId", wanted},
                                                {"UserName", fields::textOrNumber(*company, "CompanyName")},
                                                {"HeadPortraitPath", demoPortrait(context, "Portraits/" + wanted + ".png")}}}));
    }
    return envelope("1", "",
                    nlohmann::json::array({{{"UserId", account->userId()},
                                            {"UserName", fields::textOrNumber(account->record, "LoginName")},
                                            {"HeadPortraitPath", userPortrait(context, *account)}}}));
}

// VexaroContacts/GetChatGroupInfo: groupId names the group; one row under GroupModel's keys,
// Purview "100" when the caller owns it.
nlohmann::json chatGroupInfo(const Context& context) {
    const nlohmann::json* group =
        findContactRecord(context.data, kGroupsFile, "groups", "GroupId", context.request.value("groupId"));
    if (!group) return envelope("0", "该群组不存在");
    auto members = group->find("Members");
    const size_t memberCount = members != group->end() && members->is_array() ? members->size() : 0;
    const bool owner = fields::textOrNumber(*group, "Owner") == context.account->userId();
    return envelope("1", "",
                    nlohmann::json::array({{{"GroupId", fields::textOrNumber(*group, "GroupId")},
                                            {"GroupName", fields::textOrNumber(*group, "GroupName")},
                                            {"Purview", owner ? "100" : "0"},
                                            {"ItemCount", std::to_string(memberCount)},
                                            {"TotalCount", fields::textOrNumber(*group, "TotalCount")},
                                            {"Category", fields::textOrNumber(*group, "Category")},
                                            {"Info", fields::textOrNumber(*group, "Info")},
                                            {"GroupHeadPath", demoPortrait(context, fields::textOrNumber(*group, "Portrait"))}}}));
}

constexpr Endpoint kMessagingContactsEndpoints[] = {
    {"VexaroContacts", "GetSingleUserInfo", Access::SignedIn, &singleUserInfo},
    {"VexaroContacts", "GetChatGroupInfo", Access::SignedIn, &chatGroupInfo},
};

}  // namespace

EndpointTable messagingContactsEndpoints() {
    return kMessagingContactsEndpoints;
}

}  // namespace sandbox
