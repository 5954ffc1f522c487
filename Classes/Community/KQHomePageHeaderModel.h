#pragma once

#include <boost/describe/class.hpp>

#include <cstdint>
#include <string>

// The owner of a personal home page as the top level of the answer that lists the owner's
// statuses gives it, filled by property name (the keys are these names).
struct KQHomePageHeaderModel {
    std::string isAttention;  // the viewer follows the owner: "1" no, "2" yes
    std::string isShield;     // the viewer shields the owner: "1" no, "2" yes
    std::string headPortraitPath;
    std::string userName;
    std::string userId;
    std::string gender;  // "0" female, "1" male, anything else a company
    std::string levelId;
    std::string signature;
    int64_t attentionNum = 0;  // users the owner follows
    int64_t fansNum = 0;
    int64_t count = 0;  // the owner's statuses
};

BOOST_DESCRIBE_STRUCT(KQHomePageHeaderModel, (),
                      (isAttention, isShield, headPortraitPath, userName, userId, gender, levelId, signature,
                       attentionNum, fansNum, count))
