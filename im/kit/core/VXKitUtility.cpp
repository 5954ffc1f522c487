#include "im/kit/core/VXKitUtility.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <string_view>

#include "im/client/VXContactNotificationMessage.h"
#include "im/client/VXDiscussionNotificationMessage.h"
#include "im/client/VXIMClient.h"
#include "im/client/VXInformationNotificationMessage.h"
#include "im/client/VXMessage.h"
#include "im/client/VXTextMessage.h"
#include "im/client/VXUserInfo.h"
#include "im/kit/core/VXUserInfoCache.h"
#include "im/kit/core/VXWeakRef.h"
#include "platform/base/Bundle.h"
#include "platform/base/Date.h"
#include "platform/base/Paths.h"
#include "platform/base/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

constexpr double kSecondsPerDay = 86400;
constexpr const char* kDayPattern = "yyyy-MM-dd";

enum class Day { Today, Yesterday, Earlier };

Day dayOf(base::Date d) {
    const base::Date now = base::Date::now();
    const std::string day = base::dates::format(d, kDayPattern);
    if (day == base::dates::format(now, kDayPattern)) return Day::Today;
    // Yesterday is the calendar day of the moment exactly one day of seconds ago.
    if (day == base::dates::format(base::Date{now.secondsSince1970 - kSecondsPerDay}, kDayPattern)) {
        return Day::Yesterday;
    }
    return Day::Earlier;
}

base::Date dateOf(int64_t seconds) { return base::Date{static_cast<double>(seconds)}; }

// The first "%@" of a localized format replaced by value.
std::string formatWith(std::string format, const std::string& value) {
    auto at = format.find("%@");
    if (at == std::string::npos) return format;
    return format.replace(at, 2, value);
}

std::string currentUserId() {
    auto me = VXIMClient::sharedVXIMClient().currentUserInfo();
    return me && me->userId() ? *me->userId() : std::string{};
}

// A cached name (a miss also asks the app, for next time).
std::optional<std::string> cachedNameOf(const std::string& userId) {
    auto info = VXUserInfoCache::sharedCache().fetchUserInfo(userId);
    if (info && info->storedName()) return *info->storedName();
    return std::nullopt;
}

std::string personText(const std::string& userId, const std::string& me,
                       const VXKitUtility::NameLookup& nameOf) {
    if (!me.empty() && userId == me) return VXKitLocalizedString("You");
    const auto name = nameOf(userId);
    return name && !name->empty() ? *name : "user<" + userId + ">";
}

}  // namespace

std::string VXKitLocalizedString(const std::string& key) {
    return base::Bundle::main().localizedStringForKey(key, kVexaroKitStringsTable);
}

std::string VXKitLocalizedFormat(const std::string& key, const std::string& value) {
    return formatWith(VXKitLocalizedString(key), value);
}

std::shared_ptr<const ui::Image> VXKitImage(const std::string& name) {
    return VXKitUtility::imageNamed(name, kVexaroResourceBundle);
}

std::string VXKitUtility::localizedDescription(const VXMessageContent& content) {
    return VXKitLocalizedString(content.contentClass().objectName);
}

std::string VXKitUtility::ConvertMessageTime(int64_t secondsSince1970) {
    const base::Date d = dateOf(secondsSince1970);
    switch (dayOf(d)) {
        case Day::Today: return base::dates::format(d, "HH':'mm");
        case Day::Yesterday: return VXKitLocalizedString("Yesterday");
        case Day::Earlier: break;
    }
    return base::dates::format(d, kDayPattern);
}

std::string VXKitUtility::ConvertChatMessageTime(int64_t secondsSince1970) {
    const base::Date d = dateOf(secondsSince1970);
    switch (dayOf(d)) {
        case Day::Today: return base::dates::format(d, "HH':'mm");
        case Day::Yesterday: return VXKitLocalizedString("Yesterday") + " " + base::dates::format(d, "HH:mm");
        case Day::Earlier: break;
    }
    return base::dates::format(d, "yyyy-MM-dd' 'HH':'mm");
}

std::shared_ptr<const ui::Image> VXKitUtility::imageNamed(const std::string& name, const std::string& bundleName) {
    // Views call this on the main thread; the lock only keeps a stray caller harmless.
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<VXWeakRef>> cache;
    const std::string key = bundleName + name;
    std::lock_guard lock(mutex);
    if (auto it = cache.find(key); it != cache.end()) {
        if (auto image = it->second->object<ui::Image>()) return image;
    }
    std::shared_ptr<const ui::Image> image;
    if (auto path = base::Bundle::main().pathForResource(bundleName + "/" + name + ".png")) {
        image = ui::Image::withContentsOfFile(*path);
    }
    cache[key] = VXWeakRef::refWithObject(image);
    return image;
}

std::shared_ptr<const ui::Image> VXKitUtility::createImageWithColor(const ui::Color& color) {
    return ui::Image::withColor(color, {1, 1});
}

std::shared_ptr<ui::Button> VXKitUtility::makeBackButton(const std::string& title, double titleWidth,
                                                         const ui::Color& color) {
    auto button =
        std::make_shared<ui::Button>(ui::Rect::make(0, 6, titleWidth + 2, 23), ui::ButtonType::Custom);
    auto arrow = std::make_shared<ui::ImageView>(imageNamed("navigator_btn_back", "Vexaro.bundle"));
    arrow->setFrame(ui::Rect::make(-10, 0, 22, 22));
    button->addSubview(arrow);
    auto label = std::make_shared<ui::Label>(ui::Rect::make(12, 0, titleWidth, 22));
    label->setText(title);
    label->setFont(ui::Font::systemFont(15));
    label->setBackgroundColor(ui::Color::clear());
    label->setTextColor(color);
    button->addSubview(label);
    return button;
}

std::optional<std::string> VXKitUtility::formatMessage(const VXMessageContent* content) {
    if (!content) return std::nullopt;
    if (auto digest = content->conversationDigest()) return digest;
    const std::string className = content->contentClass().className;
    if (className == VXTextMessage::className()) {
        return static_cast<const VXTextMessage*>(content)->content.value_or("");
    }
    if (className == VXInformationNotificationMessage::className()) {
        return static_cast<const VXInformationNotificationMessage*>(content)->message.value_or("");
    }
    if (className == VXDiscussionNotificationMessage::className()) {
        return formatDiscussionNotificationMessageContent(*content);
    }
    if (className == VXContactNotificationMessage::className()) {
        return formatContactNotificationMessageContent(*content);
    }
    return localizedDescription(*content);
}

std::string VXKitUtility::formatContactNotificationMessageContent(const VXMessageContent& content) {
    const auto& contact = static_cast<const VXContactNotificationMessage&>(content);
    std::shared_ptr<VXUserInfo> requester;
    if (contact.sourceUserId) requester = VXUserInfoCache::sharedCache().fetchUserInfo(*contact.sourceUserId);
    if (requester && !requester->name().empty()) {
        return formatWith(VXKitLocalizedString("FromFriendInvitation"), requester->name());
    }
    return VXKitLocalizedString("AddFriendInvitation");
}

std::optional<std::string> VXKitUtility::formatDiscussionNotificationMessageContent(const VXMessageContent& content) {
    return formatDiscussionNotificationMessageContent(content, cachedNameOf);
}

std::optional<std::string> VXKitUtility::formatDiscussionNotificationMessageContent(
    const VXMessageContent& content, const NameLookup& nameOf) {
    const auto& notice = static_cast<const VXDiscussionNotificationMessage&>(content);
    const std::string me = currentUserId();
    const std::string extension = notice.extension.value_or("");
    const std::string operatorText = personText(notice.operatorId.value_or(""), me, nameOf);

    auto membersText = [&] {
        const std::string trimmed = base::text::trimWhitespaceAndNewlines(extension);
        std::vector<std::string> ids = base::text::split(trimmed, ",");
        if (ids.empty()) ids.push_back(trimmed);
        if (ids.size() == 1) return personText(ids.front(), me, nameOf);
        return std::to_string(ids.size()) + " " + VXKitLocalizedString("MemberNumber");
    };

    switch (notice.type) {
        case VXDiscussionNotificationMessage::kInvited:
            return operatorText + " " + VXKitLocalizedString("Invite") + " " + membersText() + " " +
                   VXKitLocalizedString("JoinDiscussion");
        case VXDiscussionNotificationMessage::kQuit:
            return operatorText + " " + VXKitLocalizedString("QuitDiscussion");
        case VXDiscussionNotificationMessage::kRenamed:
            return operatorText + " " + VXKitLocalizedString("ModifyDiscussion") + " \"" + extension + "\"";
        case VXDiscussionNotificationMessage::kRemoved:
            return operatorText + " " + VXKitLocalizedString("By") + " " + membersText() + " " +
                   VXKitLocalizedString("RemoveDiscussion");
        case VXDiscussionNotificationMessage::kInvitationSwitch:
            return operatorText + " " + VXKitLocalizedString(extension == "1" ? "Close" : "Open") + " " +
                   VXKitLocalizedString("InviteStatus");
        default: return std::nullopt;
    }
}

std::string VXKitUtility::formatWithInteger(const std::string& format, long long value) {
    std::string out;
    bool filled = false;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        if (format.compare(i, 2, "%%") == 0) {
            out += '%';
            ++i;
            continue;
        }
        if (!filled) {
            static constexpr const char* kIntegerPlaceholders[] = {"%lld", "%llu", "%ld", "%lu", "%zd",
                                                                   "%zu",  "%d",   "%i",  "%u"};
            for (const char* placeholder : kIntegerPlaceholders) {
                const std::string_view p(placeholder);
                if (format.compare(i, p.size(), p) == 0) {
                    out += std::to_string(value);
                    i += p.size() - 1;
                    filled = true;
                    break;
                }
            }
            if (filled) continue;
        }
        out += '%';
    }
    return out;
}

std::optional<std::string> VXKitUtility::conversationTypeCode(unsigned conversationType) {
    switch (conversationType) {
        case 1: return "PR";
        case 2: return "DS";
        case 3: return "GRP";
        case 5: return "CS";
        case 6: return "SYS";
        case 7: return "MC";
        case 8: return "MP";
        case 9: return "PH";
        default: return std::nullopt;  // 4 chat rooms get no notices
    }
}

std::optional<base::UserInfo> VXKitUtility::getNotificationUserInfoDictionary(const VXMessage& message) {
    return getNotificationUserInfoDictionary(message.conversationType, message.senderUserId.value_or(""),
                                             message.targetId.value_or(""), message.objectName.value_or(""),
                                             static_cast<long>(message.messageId));
}

std::optional<base::UserInfo> VXKitUtility::getNotificationUserInfoDictionary(unsigned conversationType,
                                                                              const std::string& fromUserId,
                                                                              const std::string& targetId,
                                                                              const std::string& objectName,
                                                                              long messageId) {
    auto code = conversationTypeCode(conversationType);
    if (!code) return std::nullopt;
    std::map<std::string, std::string> vx{{"cType", *code},
                                          {"fId", fromUserId},
                                          {"oName", objectName},
                                          {"tId", targetId},
                                          {"mId", std::to_string(messageId)}};
    return base::UserInfo{{"vx", std::move(vx)}};
}

std::optional<base::UserInfo> VXKitUtility::getNotificationUserInfoDictionary(unsigned conversationType,
                                                                              const std::string& fromUserId,
                                                                              const std::string& targetId,
                                                                              const VXMessageContent& content) {
    auto code = conversationTypeCode(conversationType);
    if (!code) return std::nullopt;
    std::map<std::string, std::string> vx{
        {"cType", *code}, {"fId", fromUserId}, {"oName", content.contentClass().objectName}, {"tId", targetId}};
    return base::UserInfo{{"vx", std::move(vx)}};
}

bool VXKitUtility::isInsideFolder(const std::string& path, const std::string& folder) {
    namespace fs = std::filesystem;
    if (path.empty() || path.front() != '/' || folder.empty()) return false;
    std::error_code error;
    const fs::path root = fs::weakly_canonical(fs::path(folder), error);
    if (error) return false;
    const fs::path file = fs::weakly_canonical(fs::path(path), error);
    if (error) return false;
    const fs::path relative = file.lexically_relative(root);
    if (relative.empty()) return false;
    const std::string first = relative.begin()->string();
    return first != ".." && first != ".";
}

bool VXKitUtility::isInsideSandbox(const std::string& path) {
    return isInsideFolder(path, base::paths::home());
}

bool VXKitUtility::isInsideSandboxOrBundle(const std::string& path) {
    return isInsideSandbox(path) || isInsideFolder(path, base::Bundle::main().resourcePath());
}
