#pragma once

#include <boost/describe/class.hpp>

#include <string>

// A user the signed-in user blocked in the community; userId is what lifting the block sends.
// createDateTime (when the block was made) is carried, not shown.
struct KQShieldUsersModel {
    std::string userId;
    std::string userName;
    std::string userHeadPath;
    std::string signature;
    std::string createDateTime;
};
BOOST_DESCRIBE_STRUCT(KQShieldUsersModel, (), (userId, userName, userHeadPath, signature, createDateTime))
