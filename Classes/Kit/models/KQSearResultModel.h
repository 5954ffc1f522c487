#pragma once

#include <boost/describe/class.hpp>

#include <cstdint>
#include <optional>
#include <string>

// One position as every position list receives it, filled by property name from an answer's
// `userInfo`. Texts are optional because an absent value and an empty one lead to different
// texts on screen (see the fallbacks and FormatPayroll).
//
// Four fields have twins in answers that use another key. Screens read them through the getters
// below (getFromCompanyId() ...), never through the raw field.
struct KQSearResultModel {
    int32_t Hiring = 0;
    std::optional<std::string> Welfare;
    std::optional<std::string> CompanyName;
    std::optional<std::string> CompanyInformation;
    std::optional<std::string> Address;
    std::optional<std::string> ExperienceYear;
    std::optional<std::string> PostEmail;
    std::optional<std::string> CompanyEmail;
    std::optional<std::string> AcademicRequirements;
    std::optional<std::string> CreateDateTime;
    std::optional<std::string> ApplyCreateDateTime;
    std::optional<std::string> Payroll;
    std::optional<std::string> Requirements;
    std::optional<std::string> PostPhone;
    bool IsNeedCall = false;
    std::optional<std::string> ID;
    std::optional<std::string> FromCompanyId;
    std::optional<std::string> ToCompanyId;
    std::optional<std::string> CompanyType;
    std::optional<std::string> PostStatus;
    std::optional<std::string> CompanySize;
    std::optional<std::string> PostName;
    std::optional<std::string> IsApply;
    std::optional<std::string> JobDescription;
    std::optional<std::string> IsCollect;
    std::optional<std::string> Area;
    std::optional<std::string> PostCity;
    bool IsSelected = false;
    std::optional<std::string> JobType;
    std::optional<std::string> Website;
    bool isRead = false;
    std::optional<std::string> DisplayTag;
    std::optional<std::string> Longitude;
    std::optional<std::string> Latitude;
    std::optional<std::string> mLongitude;
    std::optional<std::string> mLatitude;
    std::optional<std::string> distance;
    bool IsSecrecy = false;
    std::optional<std::string> CompanyUrl;
    std::optional<std::string> PostType;
    std::optional<std::string> headPath;

    // `ToCompanyId` when the stored value is absent or empty.
    [[nodiscard]] std::optional<std::string> getFromCompanyId() const;
    // `CompanyEmail` when the stored value is absent or empty.
    [[nodiscard]] std::optional<std::string> getPostEmail() const;
    // `PostCity` when the stored value is absent or empty.
    [[nodiscard]] std::optional<std::string> getArea() const;
    // `headPath` only when the stored value is absent: an empty logo address stays empty.
    [[nodiscard]] std::optional<std::string> getCompanyUrl() const;

    // The short salary text of list rows and detail headers.
    [[nodiscard]] std::optional<std::string> FormatPayroll() const;

    // The salary rule shared with the position details record: 3000-5000元/月 -> 3-5千/月,
    // 100000-200000元/年 -> 10-20万/年, 150-200元/天 -> 150-200/天; "面议", texts without "元",
    // empty and absent texts come back unchanged.
    [[nodiscard]] static std::optional<std::string> formatPayroll(const std::optional<std::string>& payroll);
};

BOOST_DESCRIBE_STRUCT(KQSearResultModel, (),
                      (Hiring, Welfare, CompanyName, CompanyInformation, Address, ExperienceYear, PostEmail,
                       CompanyEmail, AcademicRequirements, CreateDateTime, ApplyCreateDateTime, Payroll,
                       Requirements, PostPhone, IsNeedCall, ID, FromCompanyId, ToCompanyId, CompanyType,
                       PostStatus, CompanySize, PostName, IsApply, JobDescription, IsCollect, Area, PostCity,
                       IsSelected, JobType, Website, isRead, DisplayTag, Longitude, Latitude, mLongitude,
                       mLatitude, distance, IsSecrecy, CompanyUrl, PostType, headPath))
