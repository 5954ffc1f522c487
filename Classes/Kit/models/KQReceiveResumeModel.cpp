/*
 * Resolves resume values that may arrive under more than one key and shortens the yearly salary;
 * of the methods here only setGender() changes stored fields.
 */
#include "Classes/Kit/models/KQReceiveResumeModel.h"

#include <utility>

#include "Classes/Kit/request/NSString+DesUtilities.h"
#include "platform/base/Text.h"

namespace {

// Returns a reference to one of its arguments, so they must outlive the use of the result; the
// getters pass members and copy on return. When all three are absent, the absent third comes back.
const std::optional<std::string>& firstPresent(const std::optional<std::string>& first,
                                               const std::optional<std::string>& second,
                                               const std::optional<std::string>& third) {
    if (first) return first;
    return second ? second : third;
}

}  // namespace

std::optional<std::string> KQReceiveResumeModel::getUserId() const {
    return firstPresent(UserId, ToUserId, FromUserId);
}

std::optional<std::string> KQReceiveResumeModel::getToUserId() const {
    return firstPresent(ToUserId, UserId, FromUserId);
}

std::optional<std::string> KQReceiveResumeModel::getFromUserId() const {
    return firstPresent(FromUserId, UserId, ToUserId);
}

std::optional<std::string> KQReceiveResumeModel::getHeadPath() const {
    return headPath && !headPath->empty() ? headPath : OuiPath;
}

std::optional<std::string> KQReceiveResumeModel::getGender() const {
    return Gender ? Gender : gender;
}

// Both fields are written because getGender() prefers Gender: setting only gender would let an
// older Gender win. The copy must come before value is moved from.
void KQReceiveResumeModel::setGender(std::optional<std::string> value) {
    gender = value;
    Gender = std::move(value);
}

std::optional<std::string> KQReceiveResumeModel::FormatSalary() const {
    return formatSalary(Salary);
}

std::optional<std::string> KQReceiveResumeModel::formatSalary(const std::optional<std::string>& salary) {
    if (!salary || salary->empty()) return salary;
    const std::string& text = *salary;
    const size_t yuanAt = text.find("元");
    if (yuanAt == std::string::npos) return salary;
    const std::string unit = text.substr(yuanAt);
    if (unit != "元/年") return salary;
    // For 50000元/年 the part before "元" is 50000, which gives 5, and the unit goes back on after
    // "万". The part is read as one amount; no range is split here.
    const double tenThousands = base::text::doubleValue(std::string_view(text).substr(0, yuanAt)) / 10000;
    return Des::stringWithDoubleAway0(tenThousands) + "万" + unit;
}
