// The demo backend's side of the seeker's resume overview and of an application's course.
//
// Portraits and logos: MemberContacts/UpdateHeadPortraitV2 takes one JPEG part "image", keeps it
// for the run and serves it on the same server at "/portraits/<name>"; the account's
// HeadPortraitPath becomes that address, which the answer gives at its top level. A company's
// logo becomes its record's Path as well (companies.json), which its pages show. A part that
// is missing, not a JPEG or larger than kMaxPortraitBytes is refused and changes nothing.
//
// The course of the steps one seeker's resume went through for one position: an application's
// is the one its moves recorded (CompanyResumeBackend.cpp); for a pair of ids without an
// application the demo makes one up from the ids:
// three to five steps (by the position id), from the delivery to the latest, one or two days
// apart, counted back from the moment the demo world started. The same pair always gets the same steps.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "sandbox/BackendServer.h"
#include "sandbox/DemoData.h"

namespace sandbox {
namespace {

constexpr const char* kPortraitPrefix = "/portraits/";
constexpr size_t kMaxPortraitBytes = 2 * 1024 * 1024;

// MemberContacts/UpdateHeadPortraitV2: headers type (the account's UserType) and one file part.
nlohmann::json updateHeadPortrait(const Context& context) {
    if (!context.request.has("type")) return envelope("0", "缺少参数type");
    nlohmann::json refusal;
    const auto address = storeUploadedPortrait(context, context.account->userId(), refusal);
    if (!address) return refusal;
    context.account->record["HeadPortraitPath"] = *address;
    if (nlohmann::json* company = companyRecord(context.data, context.account->userId()))
        (*company)["Path"] = *address;
    nlohmann::json answer = envelope("1", "上传成功");
    answer["HeadPortraitPath"] = *address;
    return answer;
}

constexpr const char* kCourseSteps[] = {"投递简历", "简历被查看", "邀请面试", "参加面试", "录用通知"};

// MemberContacts/GetResumeCourse: headers ToUserId and PositionId (both required).
nlohmann::json getResumeCourse(const Context& context) {
    const std::string toUserId = context.request.valueOr("ToUserId");
    const std::string positionId = context.request.valueOr("PositionId");
    if (toUserId.empty() || positionId.empty()) return envelope("0", "缺少参数");
    // An application's own course, as the company's moves recorded it.
    if (auto steps = applicationCourse(context.data, toUserId, positionId); !steps.empty())
        return envelope("1", "获取成功", std::move(steps));
    uint64_t mix = 1469598103934665603ull;
    for (char c : toUserId + "/" + positionId) mix = (mix ^ uint8_t(c)) * 1099511628211ull;
    const int count = 3 + int(mix % 3);
    // Counted from the start of the demo world, so that asking again gives the same steps.
    nlohmann::json steps = nlohmann::json::array();
    const long base = std::atol(positionId.c_str()) * 10;
    for (int i = 0; i < count; ++i) {
        // The latest step first, as the course is shown.
        const int step = count - 1 - i;
        const int64_t at =
            context.data.clock.hoursBeforeStart(double(i * (30 + int64_t((mix >> (8 * i)) % 18)) + 2));
        steps.push_back({{"ID", base + step},
                         {"OperationName", kCourseSteps[step]},
                         {"OperationDate", timeFlagText(at)},
                         {"ResumeId", toUserId}});
    }
    return envelope("1", "获取成功", std::move(steps));
}

constexpr Endpoint kResumeOverviewEndpoints[] = {
    {"MemberContacts", "UpdateHeadPortraitV2", Access::SignedIn, &updateHeadPortrait},
    {"MemberContacts", "GetResumeCourse", Access::SignedIn, &getResumeCourse},
};

}  // namespace

EndpointTable resumeOverviewEndpoints() {
    return kResumeOverviewEndpoints;
}

std::optional<std::string> storeUploadedPortrait(const Context& context, const std::string& owner,
                                                 nlohmann::json& refusal) {
    const UploadedFile* image = nullptr;
    for (const auto& file : context.request.files)
        if (file.name == "image") image = &file;
    if (!image || image->content.empty()) {
        refusal = envelope("0", "没有收到图片");
        return std::nullopt;
    }
    const std::string& bytes = image->content;
    const bool jpeg = bytes.size() > 3 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xD8 &&
                      uint8_t(bytes[2]) == 0xFF;
    if (!jpeg || bytes.size() > kMaxPortraitBytes) {
        refusal = envelope("0", jpeg ? "图片太大" : "图片格式不正确");
        return std::nullopt;
    }
    const std::string name = owner + "-" + std::to_string(context.data.nextPortrait++) + ".jpeg";
    context.data.portraits[name] = bytes;
    return "http://" + hostOf(context.request) + kPortraitPrefix + name;
}

void installPortraitPages(BackendServer& server, std::shared_ptr<DemoData> data) {
    server.handlePage(kPortraitPrefix, [data](const std::string& path) {
        const std::string name = path.substr(std::string(kPortraitPrefix).size());
        std::lock_guard lock(data->mutex);
        auto found = data->portraits.find(name);
        if (found == data->portraits.end()) return RawAnswer{404, "not found"};
        return RawAnswer{200, found->second, "image/jpeg"};
    });
}

}  // namespace sandbox
