/*
 * Turns the raw texts of an application record into what rows show; the city and time helpers read
 * an absent text as "" instead of failing.
 */
#include "Classes/Resume/KQResumeStateCellModel.h"

#include "Classes/Kit/categories/NSDate+Extension.h"
#include "Classes/Kit/models/KQSearResultModel.h"
#include "platform/base/Date.h"

namespace {
constexpr const char* kTimeFormat = "yyyy/MM/dd HH:mm:ss";
}

std::optional<std::string> KQResumeStateCellModel::FormatPayroll() const {
    return KQSearResultModel::formatPayroll(Payroll);
}

namespace KQResumeStateTexts {

std::string city(const std::optional<std::string>& postCity) {
    const std::string place = postCity.value_or("");
    const std::string province = place.substr(0, place.find(' '));
    // With no blank, the whole text counts as the part before it. The last dash decides, so "a-b-c
    // d" gives "c"; with no dash, "a d" gives "a".
    const size_t dash = province.rfind('-');
    return dash == std::string::npos ? province : province.substr(dash + 1);
}

std::string operateDate(const std::optional<std::string>& operateDate) {
    const auto date = base::dates::parse(operateDate.value_or(""), kTimeFormat);
    if (!date) return {};
    return base::dates::format(*date, Extension::isToday(*date) ? "HH时mm分" : "MM月dd日");
}

std::string interviewTime(const std::optional<std::string>& interViewTime) {
    const auto date = base::dates::parse(interViewTime.value_or(""), kTimeFormat);
    return date ? base::dates::format(*date, "HH:mm") : std::string();
}

}  // namespace KQResumeStateTexts
