#pragma once

#include <boost/describe/class.hpp>

#include <cstdint>
#include <optional>
#include <string>

// The interview of one application as the seeker's details call answers it (the first element
// of `userInfo`), filled by property name.
struct KQInterviewDetailsModel {
    // The recruiter's numbers, several joined by "、".
    std::optional<std::string> InterViewContactPhone;
    int64_t ID = 0;
    std::optional<std::string> Payroll;
    std::optional<std::string> InterViewTime;
    std::optional<std::string> CompanyName;
    std::optional<std::string> PostName;
    std::optional<std::string> Path;
    // The seeker's earlier score, a whole number 0 to 10.
    std::optional<std::string> PersonalScore;
    std::optional<std::string> PostCity;
    std::optional<std::string> InterViewContact;
    std::optional<std::string> ModiDateTime;
    // Empty when no interview is arranged.
    std::optional<std::string> InterViewAddress;
    // Empty while the seeker has not evaluated the interview.
    std::optional<std::string> PersonalEvaluation;
};

BOOST_DESCRIBE_STRUCT(KQInterviewDetailsModel, (),
                      (InterViewContactPhone, ID, Payroll, InterViewTime, CompanyName, PostName, Path, PersonalScore,
                       PostCity, InterViewContact, ModiDateTime, InterViewAddress, PersonalEvaluation))
