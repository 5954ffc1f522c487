/*
 * Derives the display texts of a received resume from the raw strings of its record. Nothing is
 * cached: each call reads the fields afresh, and the static helpers do the cutting and wrapping
 * for records of other types too.
 */
#include "Classes/Talent/KQCommonResumeManageCellModel.h"

#include "Classes/Kit/categories/NSDate+Extension.h"
#include "Classes/Kit/models/KQGender.h"
#include "platform/base/Date.h"

std::string KQCommonResumeManageCellModel::genderText() const {
    return KQGender::maleOnlyForOne(Gender);
}

std::string KQCommonResumeManageCellModel::regionPartAfterLastDash(const std::string& region) {
    // Without a blank, find gives npos and substr keeps the whole region. "广东省-深圳市-宝安区" gives
    // "宝安区", since the last dash counts.
    const std::string head = region.substr(0, region.find(' '));
    const auto dash = head.rfind('-');
    return dash == std::string::npos ? head : head.substr(dash + 1);
}

std::string KQCommonResumeManageCellModel::regionPartBeforeFirstDash(const std::string& region) {
    const std::string head = region.substr(0, region.find(' '));
    // Without a dash the whole head is returned; "广东省-深圳市 宝安区" gives "广东省".
    return head.substr(0, head.find('-'));
}

std::string KQCommonResumeManageCellModel::cityText() const {
    return regionPartAfterLastDash(NativeLand.value_or(""));
}

namespace {
constexpr const char* kResumeManageUpdateFormat = "yyyy/MM/dd HH:mm:ss";
}  // namespace

std::string KQCommonResumeManageCellModel::timeText() const {
    const auto changed = base::dates::parse(UpdateDate.value_or(""), kResumeManageUpdateFormat);
    if (!changed) return "";
    // The device's present day decides the form, so the same record changes from a time to a date
    // once the day is over.
    return base::dates::format(*changed, Extension::isToday(*changed) ? "HH时mm分" : "MM月dd日");
}

std::string KQCommonResumeManageCellModel::timeOfDayText() const {
    const auto at = base::dates::parse(UpdateDate.value_or(""), kResumeManageUpdateFormat);
    return at ? base::dates::format(*at, "HH:mm") : "";
}

std::string KQCommonResumeManageCellModel::statusTextOf(const std::optional<std::string>& disposeStatus) {
    return "【" + disposeStatus.value_or("") + "】";
}

std::string KQCommonResumeManageCellModel::statusText() const {
    return statusTextOf(DisposeStatus);
}
