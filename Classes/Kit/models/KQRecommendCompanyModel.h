#pragma once

#include <boost/describe/class.hpp>

#include <optional>
#include <string>

// A company as the recommended-companies list gives it, filled by property name (the keys are
// these names, letter case included). The company pages, the list of a company's positions and
// the company ads build on it; an opener that knows only the company may set just `userId`.
struct KQRecommendCompanyModel {
    // The company's user id: names the company in every request about it.
    std::optional<std::string> userId;
    // The logo's path.
    std::optional<std::string> ellPath;
    std::optional<std::string> companyName;
    // Open positions, as text.
    std::optional<std::string> jobCount;
    std::optional<std::string> tel;
    std::optional<std::string> email;
    std::optional<std::string> website;
    std::optional<std::string> address;
    // The introduction; its line breaks arrive as newlines (the answer decoder made them).
    std::optional<std::string> companyInformation;
    // Carried with the record; the app reads none of them.
    std::optional<std::string> Sequence;
    std::optional<std::string> StartDateTime;
    std::optional<std::string> EndDateTime;
    // The address's coordinate (BD-09), as decimal texts.
    std::optional<std::string> Longitude;
    std::optional<std::string> Latitude;
};

BOOST_DESCRIBE_STRUCT(KQRecommendCompanyModel, (),
                      (userId, ellPath, companyName, jobCount, tel, email, website, address,
                       companyInformation, Sequence, StartDateTime, EndDateTime, Longitude, Latitude))
