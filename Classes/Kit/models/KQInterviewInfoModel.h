#pragma once

#include <boost/describe/class.hpp>

#include <cstdint>
#include <optional>
#include <string>

// One interview of a candidate with a company and the company's evaluation of it: an element of
// a resume's `intervieInfo`, filled by property name. When a resume carries several, the resume
// pages show the last.
struct KQInterviewInfoModel {
    std::optional<std::string> UserId;
    // The company's contact person for the interview.
    std::optional<std::string> InterViewContact;
    std::optional<std::string> CompanyId;
    std::optional<std::string> InterViewAddress;
    // When, as text ready for display.
    std::optional<std::string> InterViewTime;
    // Empty until the company evaluated the interviewee.
    std::optional<std::string> EnterprisesEvaluation;
    std::optional<std::string> InterViewContactPhone;
    int64_t ID = 0;
    // "0" to "10", two points per star; empty until evaluated.
    std::optional<std::string> EnterpriseScore;
};

BOOST_DESCRIBE_STRUCT(KQInterviewInfoModel, (),
                      (UserId, InterViewContact, CompanyId, InterViewAddress, InterViewTime,
                       EnterprisesEvaluation, InterViewContactPhone, ID, EnterpriseScore))
