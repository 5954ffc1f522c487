#pragma once

#include <boost/describe/class.hpp>

#include <optional>
#include <string>

// One image of a home tab's carousel, filled by property name. A tap is routed (KQADUtil) with
// `publicType` as the link type and `url` as its target.
struct KQHomePageAdModel {
    std::optional<std::string> url;
    std::optional<std::string> publicType;
    // The image's address.
    std::optional<std::string> paPath;
    // Carried with the record; the app orders and times nothing by them.
    std::optional<std::string> Sequence;
    std::optional<std::string> StartDateTime;
    std::optional<std::string> EndDateTime;
};

BOOST_DESCRIBE_STRUCT(KQHomePageAdModel, (), (url, publicType, paPath, Sequence, StartDateTime, EndDateTime))
