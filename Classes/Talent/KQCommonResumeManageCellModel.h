#pragma once

#include <boost/describe/class.hpp>

#include <optional>
#include <string>

// One resume the company received, as its pending, all-resumes and interview-day lists get it
// (an element of GetRecruitmentMessage's `userInfo`, filled by property name).
struct KQCommonResumeManageCellModel {
    std::optional<std::string> RealName;
    // "1" male; anything else, or nothing, reads as female.
    std::optional<std::string> Gender;
    // Province and city (and district) joined by "-", maybe followed by a blank and more.
    std::optional<std::string> NativeLand;
    std::optional<std::string> WorkYears;
    std::optional<std::string> EducationalBackground;
    std::optional<std::string> PostName;
    std::optional<std::string> Path;
    std::optional<std::string> Salary;
    std::optional<std::string> CreateDate;
    std::optional<std::string> Status;
    // The company's handling state, shown as it comes.
    std::optional<std::string> DisposeStatus;
    std::optional<std::string> row;
    // "yyyy/MM/dd HH:mm:ss".
    std::optional<std::string> UpdateDate;
    // The company has not read this resume yet.
    bool EnterpriseUnreadStatus = false;
    std::optional<std::string> Age;
    std::optional<std::string> PositionId;
    std::optional<std::string> ID;
    std::optional<std::string> ToUserId;

    // "男" or "女" (KQGender::maleOnlyForOne).
    [[nodiscard]] std::string genderText() const;
    // The city: before the first blank, after the last "-" ("广东省-深圳市 宝安区" gives "深圳市").
    [[nodiscard]] std::string cityText() const;
    // "HH时mm分" for a change today, else "MM月dd日"; empty when UpdateDate cannot be read.
    [[nodiscard]] std::string timeText() const;
    // The interview's time of day, "HH:mm" (the interview-day list); empty when UpdateDate cannot be read.
    [[nodiscard]] std::string timeOfDayText() const;
    // "【DisposeStatus】".
    [[nodiscard]] std::string statusText() const;

    // The part of a "-"-joined region after its last "-", read before the first blank.
    [[nodiscard]] static std::string regionPartAfterLastDash(const std::string& region);
    // "【state】". For the other resume records' rows alike.
    [[nodiscard]] static std::string statusTextOf(const std::optional<std::string>& disposeStatus);
    // The part before its first "-" (the province), read before the first blank.
    [[nodiscard]] static std::string regionPartBeforeFirstDash(const std::string& region);
};

BOOST_DESCRIBE_STRUCT(KQCommonResumeManageCellModel, (),
                      (RealName, Gender, NativeLand, WorkYears, EducationalBackground, PostName, Path, Salary,
                       CreateDate, Status, DisposeStatus, row, UpdateDate, EnterpriseUnreadStatus, Age,
                       PositionId, ID, ToUserId))
