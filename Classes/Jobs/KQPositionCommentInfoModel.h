#pragma once

#include <boost/describe/class.hpp>

#include <cstdint>
#include <optional>
#include <string>

// One comment on a position as the comment list and the send answer give it, filled by property
// name. The vote flags and counts say how the signed-in user and everyone voted; a vote changes
// them in place (KQPositionCommentInfoCell).
struct KQPositionCommentInfoModel {
    std::optional<std::string> ID;
    // The signed-in user voted the comment up / down.
    bool IsLike = false;
    bool IsTread = false;
    int64_t LikeCount = 0;
    int64_t TreadCount = 0;
    std::optional<std::string> Content;
    std::optional<std::string> UserId;
    std::optional<std::string> HeadPath;
    std::optional<std::string> RealName;
    // "yyyy-MM-dd HH:mm:ss".
    std::optional<std::string> CreateDateTime;
};

BOOST_DESCRIBE_STRUCT(KQPositionCommentInfoModel, (),
                      (ID, IsLike, IsTread, LikeCount, TreadCount, Content, UserId, HeadPath, RealName,
                       CreateDateTime))
