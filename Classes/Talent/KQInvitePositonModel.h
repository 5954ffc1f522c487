#pragma once

#include <boost/describe/class.hpp>

#include <optional>
#include <string>

// One of the company's positions as the interview invitation offers it to a candidate (an
// element of GetInviteJobOffers' `userInfo`, filled by property name).
struct KQInvitePositonModel {
    // Sent as the invitation's position.
    std::optional<std::string> ID;
    // "False" while this candidate has not been invited for the position; anything else: invited.
    std::optional<std::string> IsInvite;
    std::optional<std::string> PostName;
    // The position's numbers, several joined by "、".
    std::optional<std::string> PostPhone;
    std::optional<std::string> Address;
    std::optional<std::string> JobType;
    std::optional<std::string> ExperienceYear;
    std::optional<std::string> AcademicRequirements;
    std::optional<std::string> Payroll;
    std::optional<std::string> CreateDateTime;
    std::optional<std::string> PostEmail;

    // Whether the position may still be offered to the candidate.
    [[nodiscard]] bool canInvite() const { return IsInvite == "False"; }
};

BOOST_DESCRIBE_STRUCT(KQInvitePositonModel, (),
                      (ID, IsInvite, PostName, PostPhone, Address, JobType, ExperienceYear,
                       AcademicRequirements, Payroll, CreateDateTime, PostEmail))
