/*
 * Runs one table of settings and their reader functions through two checks: the shipped settings
 * give a value for each key, and an override file replaces them all. A key added to the table is
 * covered by both.
 */
#include "platform/kits/KitKeys.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/SettingsOverride.h"

namespace {

// A null shipped value means the key is only required to be non-empty, so its exact value is not
// pinned here.
struct KeyCase {
    const char* setting;
    std::function<std::string()> read;
    const char* shipped;  // the value resources/settings.json ships with
};

const std::vector<KeyCase>& keyCases() {
    static const std::vector<KeyCase> cases = {
        {"kits.hotPatchAppKey", kits::keys::hotPatchAppKey, "7e4dc20a02c5a719"},
        {"kits.analyticsAppKey", kits::keys::analyticsAppKey, "b2a12adc4129cb8919e0a2c3"},
        {"kits.shareAppKey", kits::keys::shareAppKey, "b2a12adc4129cb8919e0a2c3"},
        {"kits.qqAppKey", kits::keys::qqAppKey, "Rp6tTw0KdcU8tVeo"},
        {"kits.wechatAppSecret", kits::keys::wechatAppSecret, "3bf16128eea448449830d9c7f630f998"},
        {"kits.bugReportAppKey", kits::keys::bugReportAppKey, "e82ca1437978ca8dd29e9701e2c92b88"},
        {"kits.qqAppId", kits::keys::qqAppId, nullptr},
        {"kits.wechatAppId", kits::keys::wechatAppId, nullptr},
        {"kits.weiboAppKey", kits::keys::weiboAppKey, nullptr},
        {"kits.weiboAppSecret", kits::keys::weiboAppSecret, nullptr},
        {"kits.weiboRedirectUrl", kits::keys::weiboRedirectUrl, nullptr},
        {"kits.pushAppKey", kits::keys::pushAppKey, nullptr},
    };
    return cases;
}

TEST(KitKeysTest, TheShippedSettingsHoldEveryKey) {
    for (const KeyCase& key : keyCases()) {
        if (key.shipped)
            EXPECT_EQ(key.read(), key.shipped) << key.setting;
        else
            EXPECT_FALSE(key.read().empty()) << key.setting;
    }
}

TEST(KitKeysTest, AnOverrideFileReplacesEveryKey) {
    std::string json = "{";
    // The text starts as a lone brace, so a size above 1 means an entry is already there and a
    // comma is due. Each value is "x-" plus its setting's name, which exposes a reader that looks
    // up the wrong setting.
    for (const KeyCase& key : keyCases())
        json += std::string(json.size() > 1 ? "," : "") + "\"" + key.setting + "\":\"x-" + key.setting + "\"";
    json += "}";
    kqx::testing::SettingsOverride override(json);
    for (const KeyCase& key : keyCases()) EXPECT_EQ(key.read(), std::string("x-") + key.setting);
}

}  // namespace
