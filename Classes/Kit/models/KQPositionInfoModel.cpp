/*
 * Turns the company's own positions into what other screens need: records from a list answer, a
 * salary text, and two other record types reached through JSON.
 */
#include "Classes/Kit/models/KQPositionInfoModel.h"

#include <nlohmann/json.hpp>

#include "Classes/Kit/models/KQPositionDetailsModel.h"
#include "Classes/Kit/models/KQSearResultModel.h"
#include "Classes/Kit/request/NSString+DesUtilities.h"
#include "platform/base/RecordMapper.h"
#include "platform/base/Text.h"

namespace {

constexpr std::string_view kYuan = "元";
constexpr std::string_view kYearly = "元/年";
constexpr std::string_view kNegotiable = "面议";

std::string tenThousands(std::string_view amount) {
    return Des::stringWithDoubleAway0(base::text::doubleValue(amount) / 10000);
}

}  // namespace

std::string KQPositionInfoModel::FormatPayroll() const {
    if (Payroll.empty() || Payroll == kNegotiable) return Payroll;
    const size_t yuanAt = Payroll.find(kYuan);
    if (yuanAt == std::string::npos) return Payroll;
    // The unit starts at "元" itself, so the result keeps "元" after "万", unlike the text of
    // KQSearResultModel::formatPayroll().
    const std::string_view unit = std::string_view(Payroll).substr(yuanAt);
    if (unit != kYearly) return Payroll;
    // Without a "-" the one piece serves as both front and back, so a single amount is shown
    // twice.
    const std::vector<std::string> amounts = base::text::split(std::string_view(Payroll).substr(0, yuanAt), "-");
    const std::string low = amounts.empty() ? std::string() : amounts.front();
    const std::string high = amounts.empty() ? std::string() : amounts.back();
    return tenThousands(low) + "-" + tenThousands(high) + "万" + std::string(unit);
}

std::vector<KQPositionInfoModel> KQPositionInfoModel::recordsOfAnswer(const nlohmann::json& envelope) {
    if (!envelope.is_object()) return {};
    auto list = envelope.find("userInfo");
    if (list == envelope.end()) return {};
    return base::recordsFromJson<KQPositionInfoModel>(*list);
}

// The way through JSON matches fields by name, so renaming a field on one side drops it without a
// compile error. This record has no Tel or Email, so getTel() and getEmail() on the result fall
// back to PostPhone and PostEmail.
KQPositionDetailsModel KQPositionInfoModel::positionDetailsModel() const {
    return base::recordFromJson<KQPositionDetailsModel>(base::recordToJson(*this));
}

KQSearResultModel KQPositionInfoModel::searResultModel() const {
    return base::recordFromJson<KQSearResultModel>(base::recordToJson(*this));
}
