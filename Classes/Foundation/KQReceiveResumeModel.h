#pragma once

#include <boost/describe/class.hpp>

#include <optional>
#include <string>

// A job seeker's resume as the backend gives it, filled by property name (the keys are these
// names). It holds what the lists and the ads read so far; the resume screens add the rest of
// the record's fields here.
struct KQReceiveResumeModel {
    std::optional<std::string> RealName;
    // The position the seeker looks for.
    std::optional<std::string> PostName;
    // "0" female, anything else male.
    std::optional<std::string> gender;
    std::optional<std::string> EducationalBackground;
    std::optional<std::string> WorkYears;
    // The expected salary as it is shown.
    std::optional<std::string> FormatSalary;
    // Where the seeker lives.
    std::optional<std::string> Living;
};

BOOST_DESCRIBE_STRUCT(KQReceiveResumeModel, (),
                      (RealName, PostName, gender, EducationalBackground, WorkYears, FormatSalary, Living))
