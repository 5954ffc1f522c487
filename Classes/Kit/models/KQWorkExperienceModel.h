#pragma once

#include <boost/describe/class.hpp>

#include <optional>
#include <string>

// One work experience of a resume, filled by property name; the work-experience list and its
// forms edit it.
struct KQWorkExperienceModel {
    // The entry's key: the forms send it back to update or delete the entry.
    std::optional<std::string> ID;
    std::optional<std::string> UserId;
    std::optional<std::string> ExperienceCompany;
    // The position held.
    std::optional<std::string> Position;
    // Duties, tasks and achievements.
    std::optional<std::string> ExperienceContent;
    // Months, "yyyy-MM" as the forms write them.
    std::optional<std::string> StartTime;
    std::optional<std::string> EndTime;
};

BOOST_DESCRIBE_STRUCT(KQWorkExperienceModel, (),
                      (ID, UserId, ExperienceCompany, Position, ExperienceContent, StartTime, EndTime))
