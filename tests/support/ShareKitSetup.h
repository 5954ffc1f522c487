#pragma once

#include "platform/kits/KitKeys.h"
#include "platform/kits/Share.h"

namespace kqx::testing {

// The social-share kit configured as the app's launch configures it: its key, the QQ, WeChat
// and Weibo entries, and the targets that leave the sheet when their app is missing.
inline kits::Share& shareKitAsLaunched() {
    namespace keys = kits::keys;
    using kits::ShareTarget;
    auto& share = kits::Share::shared();
    share.setAppKey(keys::shareAppKey());
    share.configureQQ(keys::qqAppId(), keys::qqAppKey(), keys::productWebAddress());
    share.configureWechat(keys::wechatAppId(), keys::wechatAppSecret(), keys::productWebAddress());
    share.configureWeibo(keys::weiboAppKey(), keys::weiboAppSecret(), keys::weiboRedirectUrl());
    share.hideWhenNotInstalled({ShareTarget::Weibo, ShareTarget::QQ, ShareTarget::Qzone,
                                ShareTarget::WechatSession, ShareTarget::WechatTimeline,
                                ShareTarget::WechatFavorite});
    return share;
}

}  // namespace kqx::testing
