#pragma once

#include <boost/describe/class.hpp>

#include <cstdint>
#include <string>

// One comment shown under a status; `Content` starts with the commenter's mention.
struct KQCommentModel {
    int64_t ID = 0;
    std::string Content;
    std::string CreateDateTime;
};
BOOST_DESCRIBE_STRUCT(KQCommentModel, (), (ID, Content, CreateDateTime))
