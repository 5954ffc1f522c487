#pragma once

#include <boost/describe/class.hpp>

#include <cstdint>
#include <optional>
#include <string>

// One step of an application's course, filled by property name from GetResumeCourse.
struct ResumeCourseModel {
    int64_t ID = 0;
    // Shown as they come.
    std::optional<std::string> OperationName;
    std::optional<std::string> OperationDate;
    // The resume the step belongs to; carried.
    std::optional<std::string> ResumeId;
    // Not in the answer: true for the first step of a load.
    bool roundImageHighlighted = false;
};

BOOST_DESCRIBE_STRUCT(ResumeCourseModel, (), (ID, OperationName, OperationDate, ResumeId, roundImageHighlighted))
