// The demo backend's ads and what they open (a seeker's resume, a company), and the pages of
// the personal centres: usage help and feedback. Ads, resumes and companies come from the
// data folder (ads.json, companies.json) and the seekers' resumes as edited (ResumeBackend.cpp);
// pages and images from its web folder.
#include <nlohmann/json.hpp>

#include <string>

#include "sandbox/BackendServer.h"
#include "sandbox/DemoData.h"

namespace sandbox {
namespace {

// The first element of files[file][list] whose `key` is value; nullptr when there is none.
const nlohmann::json* findFirstRecord(const Context& context, const char* file, const char* list,
                                      const char* key, const std::string& value) {
    auto it = context.data.files.find(file);
    if (it == context.data.files.end() || !it->second.is_object()) return nullptr;
    auto records = it->second.find(list);
    if (records == it->second.end() || !records->is_array()) return nullptr;
    for (const auto& record : *records) {
        if (record.is_object() && record.value(key, "") == value && !value.empty()) return &record;
    }
    return nullptr;
}

// The banner of the feed: typeId "2", the group a status tag's id.
constexpr const char* kStatusTagAdsType = "2";

// VexaroContacts/GetVexaroGroupAttachment: the ads of ads.json for whatever type and group are
// asked (the demo has one group), beside an empty userInfo; the feed's type answers a tag that
// "statusTagAds" lists with its ads there, a type "typeAds" lists with its own (an empty list: none). Image addresses and web-page targets (link type "3")
// name web files and become addresses on this server.
nlohmann::json groupAttachment(const Context& context) {
    const std::string& type = context.request.value("typeId");
    const std::string& group = context.request.value("groupId");
    nlohmann::json ads = nlohmann::json::array();
    auto file = context.data.files.find("ads.json");
    const nlohmann::json* source = nullptr;
    if (file != context.data.files.end() && file->second.is_object()) {
        const auto& root = file->second;
        if (type == kStatusTagAdsType) {
            if (auto byTag = root.find("statusTagAds"); byTag != root.end() && byTag->is_object())
                if (auto list = byTag->find(group); list != byTag->end()) source = &*list;
        }
        // A placement "typeAds" lists has its own ads there (an empty list: none).
        if (auto byType = root.find("typeAds"); !source && byType != root.end() && byType->is_object())
            if (auto list = byType->find(type); list != byType->end()) source = &*list;
        if (auto list = root.find("ads"); !source && list != root.end()) source = &*list;
    }
    if (source && source->is_array()) {
        for (auto ad : *source) {
            if (!ad.is_object()) continue;
            ad["TypeId"] = type;
            ad["GroupId"] = group;
            ad["Path"] = webAddress(context.request, ad.value("Path", ""));
            if (ad.value("LinkType", "") == "3")
                ad["LinkPath"] = webAddress(context.request, ad.value("LinkPath", ""));
            ads.push_back(ad);
        }
    }
    auto answer = envelope("1", "", nlohmann::json::array());
    answer["attachment"] = ads;
    return answer;
}

// HomeContacts/GetClientCVInformation: the resume of the user named by ClientUserId; the owner's
// own as it is, anyone else's as others read it.
nlohmann::json clientCVInformation(const Context& context) {
    const std::string userId = context.request.value("ClientUserId");
    nlohmann::json resume =
        userId == context.account->userId() ? fullResume(context, userId) : resumeForOthers(context, userId);
    if (resume.is_null()) return envelope("0", "没有找到该用户的简历");
    return envelope("1", "", nlohmann::json::array({std::move(resume)}));
}

// HomeContacts/GetClientCompanyInfo: the company named by ClientCompanyId, its id repeated as
// FromCompanyId, which is how this answer names the company.
nlohmann::json clientCompanyInfo(const Context& context) {
    const auto* company = findFirstRecord(context, "companies.json", "companies", "CompanyId",
                                          context.request.value("ClientCompanyId"));
    if (!company) return envelope("0", "没有找到该企业的信息");
    nlohmann::json record = *company;
    record["FromCompanyId"] = company->value("CompanyId", "");
    return envelope("1", "", nlohmann::json::array({record}));
}

// MemberContacts/GetInstructions: the help pages of the web folder.
nlohmann::json instructions(const Context& context) {
    static const std::pair<const char*, const char*> kPages[] = {
        {"如何注册与登录", "Help/account.html"},
        {"如何完善我的简历", "Help/resume.html"},
        {"如何搜索与申请职位", "Help/jobs.html"},
        {"企业如何发布职位", "Help/company.html"},
    };
    nlohmann::json entries = nlohmann::json::array();
    for (const auto& [name, page] : kPages) {
        entries.push_back({{"KeyName", name}, {"KeyUrl", webAddress(context.request, page)}});
    }
    return envelope("1", "", entries);
}

// MemberContacts/AddFeedback: taken when both texts are there; the demo keeps none of it.
nlohmann::json addFeedback(const Context& context) {
    if (context.request.value("FeedbackContent").empty() || context.request.value("Contact").empty()) {
        return envelope("0", "请输入您的建议和联系方式");
    }
    return envelope("1", "提交成功");
}

constexpr Endpoint kHomeAdsEndpoints[] = {
    {"VexaroContacts", "GetVexaroGroupAttachment", Access::SignedIn, &groupAttachment},
    {"HomeContacts", "GetClientCVInformation", Access::SignedIn, &clientCVInformation},
    {"HomeContacts", "GetClientCompanyInfo", Access::SignedIn, &clientCompanyInfo},
    {"MemberContacts", "GetInstructions", Access::SignedIn, &instructions},
    {"MemberContacts", "AddFeedback", Access::SignedIn, &addFeedback},
};

}  // namespace

EndpointTable homeAdsEndpoints() {
    return kHomeAdsEndpoints;
}

}  // namespace sandbox
