#pragma once

#include <boost/describe/class.hpp>

#include <optional>
#include <string>

// One education entry of a resume, filled by property name; the education list and its forms
// edit it.
struct KQEduModel {
    // The entry's key: the forms send it back to update or delete the entry.
    std::optional<std::string> ID;
    std::optional<std::string> UserId;
    // The school.
    std::optional<std::string> EducationalInstitutions;
    // The major.
    std::optional<std::string> Specialty;
    std::optional<std::string> SpecialtyDesc;
    // Months, "yyyy-MM" as the forms write them.
    std::optional<std::string> StartTime;
    std::optional<std::string> EndTime;
};

BOOST_DESCRIBE_STRUCT(KQEduModel, (),
                      (ID, UserId, EducationalInstitutions, Specialty, SpecialtyDesc, StartTime, EndTime))
