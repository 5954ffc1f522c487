#pragma once

#include <boost/describe/class.hpp>

#include <cstdint>
#include <string>

// One entry of the comment messages: a comment someone left on one of the user's statuses,
// or the user on someone else's, with the commented status. The keys are the service's,
// letter for letter (dynamicOwerUserId included). isOtherComment is set by the list, never
// read from the answer: true for comments others made.
struct KQSkipCommentModel {
    int64_t reviewId = 0;
    std::string fromUserId;
    std::string fromUserName;
    std::string fromUserHeadPath;
    std::string createDateTime;
    std::string reviewContent;
    std::string otherReviewContent;
    std::string dynamicOwnerHeadPath;
    std::string dynamicOwnerName;
    std::string dynamicOwerUserId;
    std::string dynamicContent;
    std::string dynamicId;
    std::string sourceDynamicId;
    std::string dynamicType;
    bool isOtherComment = false;
};
BOOST_DESCRIBE_STRUCT(KQSkipCommentModel, (),
                      (reviewId, fromUserId, fromUserName, fromUserHeadPath, createDateTime, reviewContent,
                       otherReviewContent, dynamicOwnerHeadPath, dynamicOwnerName, dynamicOwerUserId,
                       dynamicContent, dynamicId, sourceDynamicId, dynamicType))
