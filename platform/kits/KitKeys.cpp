/*
 * Gives each outside-service key and address a function of its own, so callers need not know the
 * setting names. Each call asks base::Settings again and nothing is kept here, so no state needs
 * resetting.
 */
#include "platform/kits/KitKeys.h"

#include "platform/base/Settings.h"

namespace kits::keys {

std::string hotPatchAppKey() {
    return base::Settings::string("kits.hotPatchAppKey");
}
std::string analyticsAppKey() {
    return base::Settings::string("kits.analyticsAppKey");
}
std::string shareAppKey() {
    return base::Settings::string("kits.shareAppKey");
}
std::string qqAppId() {
    return base::Settings::string("kits.qqAppId");
}
std::string qqAppKey() {
    return base::Settings::string("kits.qqAppKey");
}
std::string wechatAppId() {
    return base::Settings::string("kits.wechatAppId");
}
std::string wechatAppSecret() {
    return base::Settings::string("kits.wechatAppSecret");
}
std::string weiboAppKey() {
    return base::Settings::string("kits.weiboAppKey");
}
std::string weiboAppSecret() {
    return base::Settings::string("kits.weiboAppSecret");
}
std::string weiboRedirectUrl() {
    return base::Settings::string("kits.weiboRedirectUrl");
}
std::string bugReportAppKey() {
    return base::Settings::string("kits.bugReportAppKey");
}
std::string pushAppKey() {
    return base::Settings::string("kits.pushAppKey");
}
// Read from the "web." group, unlike the "kits." names above, so a change to the kit keys does not
// touch it.
std::string productWebAddress() {
    return base::Settings::string("web.productAddress");
}

}  // namespace kits::keys
