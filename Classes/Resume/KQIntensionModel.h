#pragma once

#include <boost/describe/class.hpp>

#include <optional>
#include <string>

// The seeker's job intention as the centre service keeps it (one per seeker); the fields are
// the keys of its answers. The form and its choosers share one record, so hold it in a
// std::shared_ptr.
struct KQIntensionModel {
    // Absent while the seeker has none stored: the save then adds one.
    std::optional<std::string> ID;
    // "全职", "兼职" or "实习".
    std::optional<std::string> JobType;
    // Province, city and district joined by "-", as far as they were chosen.
    std::optional<std::string> Area;
    // A leaf of the position-class tree.
    std::optional<std::string> Position;
    // The amount directly followed by its unit ("5000元/月").
    std::optional<std::string> Salary;
    // One of the arrival times of KQChooseArriveTimeController.
    std::optional<std::string> DutyTime;
    std::optional<std::string> SelfIntroduction;
};
BOOST_DESCRIBE_STRUCT(KQIntensionModel, (), (ID, JobType, Area, Position, Salary, DutyTime, SelfIntroduction))
