#pragma once

#include <boost/describe/class.hpp>

#include <string>

// One like of the like messages: who liked, when, and the status liked with its author. The
// keys are the service's (dynamicOwer... as it spells them).
struct KQZanUserModel {
    std::string fromUserId;
    std::string fromUserName;
    std::string fromUserHeadPath;
    std::string createDateTime;
    std::string dynamicOwerUserName;
    std::string dynamicOwerUserHeadPath;
    std::string dynamicOwerUserId;
    std::string dynamicContent;
    std::string dynamicId;
};
BOOST_DESCRIBE_STRUCT(KQZanUserModel, (),
                      (fromUserId, fromUserName, fromUserHeadPath, createDateTime, dynamicOwerUserName,
                       dynamicOwerUserHeadPath, dynamicOwerUserId, dynamicContent, dynamicId))
