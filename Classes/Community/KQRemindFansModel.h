#pragma once

#include <boost/describe/class.hpp>

#include <cstdint>
#include <string>

// A friend who may be mentioned in a status or a repost. isSelected is the mention chooser's
// own mark, never sent or read from the service.
struct KQRemindFansModel {
    int64_t fansId = 0;
    std::string userName;
    std::string userHeadPath;
    std::string signature;
    std::string userType;
    bool isSelected = false;
};
BOOST_DESCRIBE_STRUCT(KQRemindFansModel, (), (fansId, userName, userHeadPath, signature, userType))
