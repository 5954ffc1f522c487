/*
 * Turns the app's user and group records into the kit's own types and reads message counts kept as
 * text, a missing count being 0.
 */
#include "Classes/Messaging/GroupModel.h"
#include "Classes/Messaging/KQChatMsgCountModel.h"
#include "Classes/Messaging/UserModel.h"
#include "im/client/VXGroup.h"
#include "im/client/VXUserInfo.h"
#include "platform/base/Text.h"

::VXUserInfo UserModel::VXUserInfo() const {
    // The leading :: names the kit's class; the plain name would find this method itself.
    return ::VXUserInfo(FriendId, FriendName, FriendHeadPath);
}

::VXGroup GroupModel::VXGroup() const {
    return ::VXGroup::initWithGroupId(GroupId, GroupName, GroupHeadPath);
}

long KQChatMsgCountModel::countOf(const std::optional<std::string>& count) {
    return count ? base::text::intValue(*count) : 0;
}
