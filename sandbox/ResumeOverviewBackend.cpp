// The demo backend's side of the seeker's resume overview and of an application's course:
// the course of the steps one seeker's resume went through for one position.
//
// The backend does not say how it keeps the course; the demo makes it from the pair of ids:
// three to five steps (by the position id), from the delivery to the latest, one or two days
// apart, counted back from the demo clock. The same pair always gets the same steps.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "sandbox/BackendServer.h"
#include "sandbox/DemoData.h"

namespace sandbox {
namespace {

constexpr const char* kCourseSteps[] = {"投递简历", "简历被查看", "邀请面试", "参加面试", "录用通知"};
constexpr int64_t kHour = 3600 * 1000;

// MemberContacts/GetResumeCourse: headers ToUserId and PositionId (both required).
nlohmann::json getResumeCourse(const Context& context) {
    const std::string toUserId = context.request.valueOr("ToUserId");
    const std::string positionId = context.request.valueOr("PositionId");
    if (toUserId.empty() || positionId.empty()) return envelope("0", "缺少参数");
    uint64_t mix = 1469598103934665603ull;
    for (char c : toUserId + "/" + positionId) mix = (mix ^ uint8_t(c)) * 1099511628211ull;
    const int count = 3 + int(mix % 3);
    const int64_t now = context.data.clock.now();
    nlohmann::json steps = nlohmann::json::array();
    const long base = std::atol(positionId.c_str()) * 10;
    for (int i = 0; i < count; ++i) {
        // The latest step first, as the course is shown.
        const int step = count - 1 - i;
        const int64_t at = now - int64_t(i) * (30 + int64_t((mix >> (8 * i)) % 18)) * kHour - 2 * kHour;
        steps.push_back({{"ID", base + step},
                         {"OperationName", kCourseSteps[step]},
                         {"OperationDate", timeFlagText(at)},
                         {"ResumeId", toUserId}});
    }
    return envelope("1", "获取成功", std::move(steps));
}

constexpr Endpoint kEndpoints[] = {
    {"MemberContacts", "GetResumeCourse", Access::SignedIn, &getResumeCourse},
};

}  // namespace

EndpointTable resumeOverviewEndpoints() {
    return kEndpoints;
}

}  // namespace sandbox
