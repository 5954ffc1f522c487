#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/NotificationCenter.h"

class VXMessage;
class VXMessageContent;
namespace ui {
class Button;
class Image;
struct Color;
}  // namespace ui

// What every kit screen and cell shares: time texts, one-line digests of contents, the kit's
// images from "Vexaro.bundle", and the user info of the kit's local notifications. The words
// come from the strings table "VexaroKit". Times, digests and dictionaries are safe from any
// thread; the image methods belong to the main thread.
class VXKitUtility {
  public:
    // The "VexaroKit" text whose key is the content class's object name (the key itself when
    // the table has none).
    static std::string localizedDescription(const VXMessageContent& content);

    // seconds since 1970. The list: "HH:mm" today, "Yesterday" alone for the day before, else
    // "yyyy-MM-dd". Above messages: "HH:mm", "Yesterday HH:mm", else "yyyy-MM-dd HH:mm".
    static std::string ConvertMessageTime(int64_t secondsSince1970);
    static std::string ConvertChatMessageTime(int64_t secondsSince1970);

    // "<name>.png" inside the resources' folder bundleName; nullptr when there is none.
    // Shared while someone holds it.
    static std::shared_ptr<const ui::Image> imageNamed(const std::string& name, const std::string& bundleName);
    // 1 x 1 point of the colour.
    static std::shared_ptr<const ui::Image> createImageWithColor(const ui::Color& color);
    // The kit's back button for a bar's left item: the "navigator_btn_back" arrow and the title
    // in the system font of 15 and the colour, the label titleWidth wide (the button 2 wider).
    static std::shared_ptr<ui::Button> makeBackButton(const std::string& title, double titleWidth,
                                                      const ui::Color& color);

    // The one-line digest of a content; nullopt for none (a discussion event of no known type).
    static std::optional<std::string> formatMessage(const VXMessageContent* content);

    // {"vx": {"cType", "fId", "oName", "tId", "mId"}} for a local notification; nullopt for
    // chat rooms (4) and unknown conversation types.
    static std::optional<base::UserInfo> getNotificationUserInfoDictionary(const VXMessage& message);
    static std::optional<base::UserInfo> getNotificationUserInfoDictionary(unsigned conversationType,
                                                                           const std::string& fromUserId,
                                                                           const std::string& targetId,
                                                                           const std::string& objectName,
                                                                           long messageId = 0);
    // The same without "mId", the object name taken from the content's class.
    static std::optional<base::UserInfo> getNotificationUserInfoDictionary(unsigned conversationType,
                                                                           const std::string& fromUserId,
                                                                           const std::string& targetId,
                                                                           const VXMessageContent& content);

    // Whether path names a file inside folder: absolute, and still inside once "..", "." and
    // symbolic links are resolved. Local images are read only where this holds, so that a
    // path from a message or a user record cannot make the app read any other file.
    static bool isInsideFolder(const std::string& path, const std::string& folder);
    // Inside the app's sandbox folder.
    static bool isInsideSandbox(const std::string& path);
    // Inside the app's sandbox folder or its resources (where the kit's own images lie).
    static bool isInsideSandboxOrBundle(const std::string& path);

    // The conversation type code of the "vx" dictionary ("PR", "DS", ...); nullopt where none.
    static std::optional<std::string> conversationTypeCode(unsigned conversationType);

    // A discussion notice's text (a VXDiscussionNotificationMessage), people named by nameOf
    // (an unknown or empty name: "user<id>"; the signed-in user: "You"); nullopt for a type
    // without a text.
    using NameLookup = std::function<std::optional<std::string>(const std::string& userId)>;
    static std::optional<std::string> formatDiscussionNotificationMessageContent(
        const VXMessageContent& content, const NameLookup& nameOf);

    // A strings-table format with one integer placeholder ("%d", "%ld", "%lld", "%i", "%u",
    // "%lu", "%zd") filled with value: only the first such placeholder is filled, "%%" is one
    // "%", and any other "%" stays as written, so a table text cannot make the formatting
    // read arguments that were never passed.
    static std::string formatWithInteger(const std::string& format, long long value);

  private:
    static std::string formatContactNotificationMessageContent(const VXMessageContent& content);
    static std::optional<std::string> formatDiscussionNotificationMessageContent(const VXMessageContent& content);
};

inline constexpr const char* kVexaroKitStringsTable = "VexaroKit";
inline constexpr const char* kVexaroResourceBundle = "Vexaro.bundle";

// A text of the strings table "VexaroKit".
std::string VXKitLocalizedString(const std::string& key);
// The text of that key as a format whose first "%@" stands for value.
std::string VXKitLocalizedFormat(const std::string& key, const std::string& value);
// The image "<name>.png" of "Vexaro.bundle"; nullptr when there is none.
std::shared_ptr<const ui::Image> VXKitImage(const std::string& name);
