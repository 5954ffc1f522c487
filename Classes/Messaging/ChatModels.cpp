#include "Classes/Messaging/GroupModel.h"
#include "Classes/Messaging/UserModel.h"
#include "im/client/VXGroup.h"
#include "im/client/VXUserInfo.h"

::VXUserInfo UserModel::VXUserInfo() const {
    return ::VXUserInfo(FriendId, FriendName, FriendHeadPath);
}

::VXGroup GroupModel::VXGroup() const {
    return ::VXGroup::initWithGroupId(GroupId, GroupName, GroupHeadPath);
}
