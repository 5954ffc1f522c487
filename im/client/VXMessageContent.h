#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "im/client/VXUserInfo.h"

class VXDictionary;
class VXMessageContent;

// Persistence flags of a content class (+persistentFlag).
using VXMessagePersistent = unsigned;
inline constexpr VXMessagePersistent VXMessagePersistentNone = 0;       // sent, not stored
inline constexpr VXMessagePersistent VXMessagePersistentPersisted = 1;  // stored
inline constexpr VXMessagePersistent VXMessagePersistentCounted = 3;    // stored, counted as unread
inline constexpr VXMessagePersistent VXMessagePersistentStatus = 16;    // status signal, never stored

// A content class as a value: what the registry keeps under an object name. Two classes
// are the same class when their class names are the same text.
struct VXMessageContentClass {
    std::string className;
    std::string objectName;  // +getObjectName
    VXMessagePersistent persistentFlag = VXMessagePersistentNone;
    std::shared_ptr<VXMessageContent> (*create)() = nullptr;

    template <class T>
    static VXMessageContentClass of() {
        return VXMessageContentClass{T::className(), T::getObjectName(), T::persistentFlag(),
                                     [] { return std::shared_ptr<VXMessageContent>(std::make_shared<T>()); }};
    }

    friend bool operator==(const VXMessageContentClass& a, const VXMessageContentClass& b) {
        return a.className == b.className;
    }
};

// Put at the top of every content class's body (after the opening brace): it names the class
// and ties instances to their class's object name and flags. The class then declares its own
// static getObjectName() and persistentFlag() when they differ from its base's.
#define VX_MESSAGE_CONTENT_CLASS(ClassName)                             \
  public:                                                               \
    static const char* className() {                                    \
        return #ClassName;                                              \
    }                                                                   \
    [[nodiscard]] VXMessageContentClass contentClass() const override { \
        return VXMessageContentClass::of<ClassName>();                  \
    }                                                                   \
                                                                        \
  private:

// The base of every message content. On the wire and in the store a content is its object
// name and its body, a UTF-8 JSON object written by encode() and read by decodeWithData()
// through VXDictionary.
//
// The base class itself is the "VX:UdfMsg" content: it writes no body and keeps what it is
// given in rawJSONData.
class VXMessageContent {
  public:
    VXMessageContent() = default;
    virtual ~VXMessageContent() = default;

    static const char* className() { return "VXMessageContent"; }
    static std::string getObjectName() { return "VX:UdfMsg"; }
    static VXMessagePersistent persistentFlag() { return VXMessagePersistentCounted; }

    // The class of this object (its class name, object name, flags and factory).
    [[nodiscard]] virtual VXMessageContentClass contentClass() const {
        return VXMessageContentClass::of<VXMessageContent>();
    }

    // The JSON body; nullopt when the class writes none. Never throws: text that is not
    // UTF-8 goes out with replacement characters.
    [[nodiscard]] virtual std::optional<std::string> encode() const;
    // Fills the content from a body (nullopt: nothing changes). The base keeps the data in
    // rawJSONData.
    virtual void decodeWithData(const std::optional<std::string>& data);

    // The one-line text the conversation list shows; nullopt for classes without one.
    [[nodiscard]] virtual std::optional<std::string> conversationDigest() const { return std::nullopt; }

    // The sender carried inside the body under "user".
    std::shared_ptr<VXUserInfo> senderUserInfo;
    // The undecoded body, kept when it could not be read as a JSON object.
    std::optional<std::string> rawJSONData;

    [[nodiscard]] const std::shared_ptr<VXUserInfo>& getSenderUserInfo() const { return senderUserInfo; }
    void setSenderUserInfo(std::shared_ptr<VXUserInfo> user) { senderUserInfo = std::move(user); }
    void setRawJSONData(std::optional<std::string> data) { rawJSONData = std::move(data); }

    // When value is a JSON object, senderUserInfo becomes a new user from its "id", "name" and
    // "portrait" (or "icon" when there is no "portrait" text) texts; otherwise nothing changes.
    // A null pointer counts as absent.
    void decodeUserInfo(const nlohmann::json* value);

  protected:
    // The content decoding rule. Nil data: nothing happens, returns false. Data that is not a
    // JSON object: kept in rawJSONData, no field set, returns false. Otherwise readFields is
    // called with the body, then "user" goes to decodeUserInfo, and the result is true.
    bool decodeBody(const std::optional<std::string>& data,
                    const std::function<void(const VXDictionary&)>& readFields);

    // The sender block {"name", "icon", "id"}, each only when present, under "user" of body;
    // nothing when senderUserInfo is not set.
    void encodeUserInfo(nlohmann::json& body) const;

    // body written as JSON text (no options); never throws.
    static std::string jsonData(const nlohmann::json& body);
};

// Whether content is of exactly the class Content (a subclass does not count); false for null.
template <class Content>
bool isExactly(const std::shared_ptr<VXMessageContent>& content) {
    return content && content->contentClass().className == Content::className();
}

// The placeholder content "VX:UnknownMsg". Registered nowhere by the library.
class VXUnknownMessage : public VXMessageContent {
    VX_MESSAGE_CONTENT_CLASS(VXUnknownMessage)
  public:
    static std::string getObjectName() { return "VX:UnknownMsg"; }
};

// The base of status contents: sent as status messages, never stored or counted.
class VXStatusMessage : public VXMessageContent {
    VX_MESSAGE_CONTENT_CLASS(VXStatusMessage)
  public:
    static VXMessagePersistent persistentFlag() { return VXMessagePersistentStatus; }
};
