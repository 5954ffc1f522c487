// The facade's push payloads and usage reports.
#include <nlohmann/json.hpp>

#include "im/client/VXIMClient.h"
#include "platform/kits/UsageReporter.h"
#include "platform/ui/Application.h"

namespace {

// The payload's "vx" object when it is one of the kinds this library reports (cType "SYS" or
// "PH"), else null.
const nlohmann::json* messagingPart(const nlohmann::json& payload) {
    // A payload that is no JSON object, such as an array or a bare text, counts as a push this
    // library does not report.
    if (!payload.is_object()) return nullptr;
    const auto vx = payload.find("vx");
    if (vx == payload.end() || !vx->is_object()) return nullptr;
    const auto kind = vx->find("cType");
    if (kind == vx->end() || !kind->is_string()) return nullptr;
    // get_ref throws when the value is not a string, so the is_string check above has to stay
    // ahead of it. The reference avoids a copy and points into the payload.
    const auto& text = kind->get_ref<const std::string&>();
    // The comparisons bind before the conditional, so either kind yields the part. The pointer
    // refers into the caller's payload and is good only while that payload lives unchanged.
    return text == "SYS" || text == "PH" ? &*vx : nullptr;
}

// The push's id as text: a text as it stands, a number written out; nothing else counts.
std::optional<std::string> pushId(const nlohmann::json& part) {
    const auto id = part.find("id");
    if (id == part.end()) return std::nullopt;
    if (id->is_string()) return id->get<std::string>();
    // dump writes the number as JSON text: 42 becomes "42", 1.5 becomes "1.5".
    if (id->is_number()) return id->dump();
    return std::nullopt;
}

// Shared end of the local and the remote path. A payload of another kind, or one without a usable
// id, is dropped silently.
void reportNotification(const nlohmann::json& payload) {
    const nlohmann::json* part = messagingPart(payload);
    if (!part) return;
    if (auto id = pushId(*part)) kits::UsageReporter::shared().recordNotificationEvent(*id);
}

// Gives a pointer into the launch options, not a copy. A JSON null under the key counts the same
// as a missing key, so callers test one pointer for both cases.
const nlohmann::json* launchEntry(const nlohmann::json& launchOptions, const char* key) {
    if (!launchOptions.is_object()) return nullptr;
    const auto found = launchOptions.find(key);
    return found == launchOptions.end() || found->is_null() ? nullptr : &*found;
}

}  // namespace

void VXIMClient::recordLocalNotificationEvent(const nlohmann::json& userInfo) {
    reportNotification(userInfo);
}

void VXIMClient::recordRemoteNotificationEvent(const nlohmann::json& payload) {
    reportNotification(payload);
}

void VXIMClient::recordLaunchOptionsEvent(const nlohmann::json& launchOptions) {
    // The two entries are looked up independently: options holding both a local and a remote
    // notification report two events, options holding neither report none.
    if (const auto* local = launchEntry(launchOptions, ui::kLaunchOptionsLocalNotificationKey))
        recordLocalNotificationEvent(*local);
    if (const auto* remote = launchEntry(launchOptions, ui::kLaunchOptionsRemoteNotificationKey))
        recordRemoteNotificationEvent(*remote);
}

// Reads the remote entry alone; a launch by a local notification gives nullopt.
std::optional<nlohmann::json> VXIMClient::getPushExtraFromLaunchOptions(const nlohmann::json& launchOptions) const {
    const auto* remote = launchEntry(launchOptions, ui::kLaunchOptionsRemoteNotificationKey);
    return remote ? getPushExtraFromRemoteNotification(*remote) : std::nullopt;
}

std::optional<nlohmann::json> VXIMClient::getPushExtraFromRemoteNotification(const nlohmann::json& payload) const {
    const nlohmann::json* part = messagingPart(payload);
    if (!part) return std::nullopt;
    const auto extra = part->find("ext");
    if (extra == part->end() || !extra->is_object()) return std::nullopt;
    // Copies the object out, so the result stays usable after the payload is gone.
    return *extra;
}

// The overloads differ in what they leave out: nullopt tells the reporter that no segmentation or
// no sum was given, which keeps a sum of 0.0 distinct from none.
void VXIMClient::recordEvent(const std::string& key, int count) {
    kits::UsageReporter::shared().recordEvent(key, std::nullopt, count, std::nullopt);
}

void VXIMClient::recordEvent(const std::string& key, int count, double sum) {
    kits::UsageReporter::shared().recordEvent(key, std::nullopt, count, sum);
}

void VXIMClient::recordEvent(const std::string& key, const nlohmann::json& segmentation, int count) {
    kits::UsageReporter::shared().recordEvent(key, segmentation, count, std::nullopt);
}

void VXIMClient::recordEvent(const std::string& key, const nlohmann::json& segmentation, int count, double sum) {
    kits::UsageReporter::shared().recordEvent(key, segmentation, count, sum);
}

void VXIMClient::recordLocation(double latitude, double longitude) {
    kits::UsageReporter::shared().recordLocation(latitude, longitude);
}

void VXIMClient::recordUserDetails(const nlohmann::json& details) {
    kits::UsageReporter::shared().recordUserDetails(details);
}
