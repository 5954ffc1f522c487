#pragma once

#include <boost/describe/class.hpp>

#include <cstdint>
#include <string>

// One user of a follow or fans list. Rows with the same `id` are one follow relation listed
// twice and share its state. isAttention is the viewer's relation to the user: "0" none (the
// viewer), "1" not followed, "2" followed, "3" following each other. A follow list fills
// attentionId, a fans list fansId.
struct KQFocusAndFansModel {
    int64_t id = 0;
    std::string userName;
    std::string signature;
    std::string userHeadPath;
    std::string isAttention;
    std::string attentionId;
    std::string fansId;
    std::string levelName;
};
BOOST_DESCRIBE_STRUCT(KQFocusAndFansModel, (),
                      (id, userName, signature, userHeadPath, isAttention, attentionId, fansId, levelName))
