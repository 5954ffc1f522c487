#pragma once

#include <boost/describe/class.hpp>
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>
#include <vector>

struct KQPositionDetailsModel;
struct KQSearResultModel;

// One position the signed-in company has posted, as its own position list receives it (one
// element of the list answer's `userInfo`, filled by property name) and as the posting form
// edits and sends it: each field is the answer's key and, where the form sends it, the header's
// name. A key missing from the answer leaves its field empty (0 for the two counters).
struct KQPositionInfoModel {
    std::string ID;
    // "全职", "兼职" or "实习".
    std::string JobType;
    std::string PostName;
    // The leaf name of the position class.
    std::string PostType;
    // Head count, a whole number of 0 or more as text.
    std::string Hiring;
    // "面议", or low-high and the unit (3000-5000元/月), or a salary-band text.
    std::string Payroll;
    // Welfare tags joined by "," without blanks.
    std::string Welfare;
    std::string ExperienceYear;
    std::string PostEmail;
    // Telephone numbers separated by "、".
    std::string PostPhone;
    // Multi-line texts with each line break stored as "$@$".
    std::string JobDescription;
    std::string Requirements;
    // "1" open, "2" closed.
    std::string PostStatus;
    std::string AcademicRequirements;
    std::string CompanyName;
    std::string CompanyType;
    std::string CompanySize;
    std::string CreateDateTime;
    std::string timeFlag;
    int32_t DeliveryCount = 0;
    int32_t ReadCount = 0;
    // Region ("广东-深圳-罗湖区"), one blank, the street.
    std::string PostCity;
    // Decimal degrees as the map picker gives them; empty or "0" when no place is set.
    std::string Longitude;
    std::string Latitude;
    // Received resumes not opened yet; empty or "0" for none.
    std::string NewCount;

    static constexpr const char* kOpen = "1";
    static constexpr const char* kClosed = "2";

    // The salary text of the list rows: only yearly amounts are converted, into units of ten
    // thousand (100000-200000元/年 -> 10-20万元/年, 120000元/年 -> 12-12万元/年); empty, "面议",
    // texts without "元" and every other unit come back as stored.
    [[nodiscard]] std::string FormatPayroll() const;
    [[nodiscard]] bool isOpen() const { return PostStatus == kOpen; }

    // The records of a list answer's `userInfo`; an answer without that list gives none.
    [[nodiscard]] static std::vector<KQPositionInfoModel> recordsOfAnswer(const nlohmann::json& envelope);
    // The position as the seekers' details screen takes it, by property name: only the keys the
    // two records share carry over.
    [[nodiscard]] KQPositionDetailsModel positionDetailsModel() const;
    // The position as a position list item, by property name (the shared keys only).
    [[nodiscard]] KQSearResultModel searResultModel() const;
};

BOOST_DESCRIBE_STRUCT(KQPositionInfoModel, (),
                      (ID, JobType, PostName, PostType, Hiring, Payroll, Welfare, ExperienceYear, PostEmail,
                       PostPhone, JobDescription, Requirements, PostStatus, AcademicRequirements, CompanyName,
                       CompanyType, CompanySize, CreateDateTime, timeFlag, DeliveryCount, ReadCount, PostCity,
                       Longitude, Latitude, NewCount))
