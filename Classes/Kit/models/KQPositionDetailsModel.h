#pragma once

#include <boost/describe/class.hpp>

#include <cstdint>
#include <optional>
#include <string>

// One position with the data of the company that posts it, as the position-details answer gives
// it (the last element of `userInfo`), filled by property name. It feeds both the position tab
// and the company tab of the details container.
//
// `Tel` and `Email` have twins given with the position; screens read them through getTel() and
// getEmail(), which fall back only when the company's value is absent (an empty one counts).
struct KQPositionDetailsModel {
    std::optional<std::string> ID;
    std::optional<std::string> CompanyId;
    std::optional<std::string> PostName;
    std::optional<std::string> JobType;
    std::optional<std::string> JobDescription;
    std::optional<std::string> Requirements;
    std::optional<std::string> PostCity;
    std::optional<std::string> AcademicRequirements;
    std::optional<std::string> ExperienceYear;
    std::optional<std::string> Welfare;
    std::optional<std::string> Payroll;
    std::optional<std::string> CompanyName;
    std::optional<std::string> Address;
    // Several numbers separated by "、".
    std::optional<std::string> Tel;
    std::optional<std::string> CompanyType;
    std::optional<std::string> CompanySize;
    std::optional<std::string> Email;
    std::optional<std::string> DisplayTag;
    int32_t IsNeedCall = 0;
    int32_t CollectType = 0;
    int32_t ResumeStatus = 0;
    std::optional<std::string> Path;
    std::optional<std::string> Website;
    std::optional<std::string> CompanyInformation;
    std::optional<std::string> mLongitude;
    std::optional<std::string> mLatitude;
    std::optional<std::string> Longitude;
    std::optional<std::string> Latitude;
    bool IsApply = false;
    bool IsAttention = false;
    std::optional<std::string> PostEmail;
    std::optional<std::string> PostPhone;

    // The stored `Tel`, or `PostPhone` when `Tel` is absent.
    [[nodiscard]] std::optional<std::string> getTel() const;
    // The stored `Email`, or `PostEmail` when `Email` is absent.
    [[nodiscard]] std::optional<std::string> getEmail() const;
    // The same salary text as the position list item gives for the same `Payroll`.
    [[nodiscard]] std::optional<std::string> FormatPayroll() const;
};

BOOST_DESCRIBE_STRUCT(KQPositionDetailsModel, (),
                      (ID, CompanyId, PostName, JobType, JobDescription, Requirements, PostCity,
                       AcademicRequirements, ExperienceYear, Welfare, Payroll, CompanyName, Address, Tel,
                       CompanyType, CompanySize, Email, DisplayTag, IsNeedCall, CollectType, ResumeStatus,
                       Path, Website, CompanyInformation, mLongitude, mLatitude, Longitude, Latitude, IsApply,
                       IsAttention, PostEmail, PostPhone))
