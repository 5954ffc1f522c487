#pragma once

#include <string>

// The outside services' keys and addresses. They are settings ("kits.*" in
// resources/settings.json, overridable through KQX_SETTINGS), never literals in code, so a
// build can change or withhold them. Some are secrets: never log what these return.
namespace kits::keys {

std::string hotPatchAppKey();    // "kits.hotPatchAppKey"
std::string analyticsAppKey();   // "kits.analyticsAppKey"
std::string shareAppKey();       // "kits.shareAppKey"
std::string qqAppId();           // "kits.qqAppId"
std::string qqAppKey();          // "kits.qqAppKey"
std::string wechatAppId();       // "kits.wechatAppId"
std::string wechatAppSecret();   // "kits.wechatAppSecret"
std::string weiboAppKey();       // "kits.weiboAppKey"
std::string weiboAppSecret();    // "kits.weiboAppSecret"
std::string weiboRedirectUrl();  // "kits.weiboRedirectUrl"
std::string bugReportAppKey();   // "kits.bugReportAppKey"
std::string pushAppKey();        // "kits.pushAppKey"
// The product's web site, which the share targets link back to ("web.productAddress").
std::string productWebAddress();

}  // namespace kits::keys
