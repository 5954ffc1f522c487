#pragma once

#include <boost/describe/class.hpp>

#include <optional>
#include <string>

// A recruiter's interview letter to the job seeker, filled by property name; every text is
// shown as the backend sends it.
struct KQManagerMailModel {
    std::optional<std::string> InterviewTime;
    std::optional<std::string> Address;
    std::optional<std::string> CompanyName;
    // The position's contact telephone.
    std::optional<std::string> PostPhone;
    // When the letter was written.
    std::optional<std::string> CreateDateTime;
    std::optional<std::string> PostName;
    // The seeker's name as the company addresses them.
    std::optional<std::string> UserName;
};

BOOST_DESCRIBE_STRUCT(KQManagerMailModel, (),
                      (InterviewTime, Address, CompanyName, PostPhone, CreateDateTime, PostName, UserName))
