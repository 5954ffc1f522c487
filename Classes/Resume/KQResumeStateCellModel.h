#pragma once

#include <boost/describe/class.hpp>

#include <optional>
#include <string>

// One application of the job seeker as the resume-state lists receive it (an element of the
// answer's `userInfo`), filled by property name. The interview details read it as the
// application they show.
struct KQResumeStateCellModel {
    std::optional<std::string> Path;
    std::optional<std::string> PostName;
    // "province-city district"; rows show the city.
    std::optional<std::string> PostCity;
    std::optional<std::string> CompanyName;
    std::optional<std::string> Payroll;
    // "yyyy/MM/dd HH:mm:ss".
    std::optional<std::string> OperateDate;
    // The state in the backend's own words, shown as it comes.
    std::optional<std::string> DisposeStatus;
    std::optional<std::string> InterViewAddress;
    // "yyyy/MM/dd HH:mm:ss".
    std::optional<std::string> InterViewTime;
    // The state as a number; only kRefusableStatus can still be refused.
    std::optional<std::string> Status;
    bool PersonalUnreadStatus = false;
    std::optional<std::string> PositionId;
    std::optional<std::string> CompanyId;
    std::optional<std::string> row;

    static constexpr int kRefusableStatus = 4;

    // The salary as rows and the interview header show it (the position lists' rule).
    [[nodiscard]] std::optional<std::string> FormatPayroll() const;
};

BOOST_DESCRIBE_STRUCT(KQResumeStateCellModel, (),
                      (Path, PostName, PostCity, CompanyName, Payroll, OperateDate, DisposeStatus,
                       InterViewAddress, InterViewTime, Status, PersonalUnreadStatus, PositionId, CompanyId, row))

// What the application rows and the interview header make of the record's texts.
namespace KQResumeStateTexts {
// The city of a "province-city district" text: the part before the first blank, of that the
// part after the last "-" ("广东-深圳 南山" gives "深圳").
[[nodiscard]] std::string city(const std::optional<std::string>& postCity);
// An "yyyy/MM/dd HH:mm:ss" time as "HH时mm分" when it falls on today, else "MM月dd日"; "" when
// the text is no such time.
[[nodiscard]] std::string operateDate(const std::optional<std::string>& operateDate);
// An "yyyy/MM/dd HH:mm:ss" time as "HH:mm"; "" when the text is no such time.
[[nodiscard]] std::string interviewTime(const std::optional<std::string>& interViewTime);
}  // namespace KQResumeStateTexts
