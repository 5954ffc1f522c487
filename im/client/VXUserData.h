#pragma once

#include <optional>
#include <string>

// The signed-in user's profile as the messaging server keeps it: personal details, account
// names, contact details, the device and client, the app version and a free extra text.
// A plain value with a JSON text form; it does no I/O. Every field is optional: an absent
// field is left out of the text, an empty one is written.

// "personalInfo"; each field under its own name.
struct VXPersonalInfo {
    std::optional<std::string> realName;
    std::optional<std::string> sex;
    std::optional<std::string> birthday;
    std::optional<std::string> age;
    std::optional<std::string> job;
    std::optional<std::string> portraitUri;
    std::optional<std::string> comment;
    bool operator==(const VXPersonalInfo&) const = default;
};

// "accountInfo".
struct VXAccountInfo {
    std::optional<std::string> userName;
    std::optional<std::string> nickName;
    std::optional<std::string> appUserId;
    bool operator==(const VXAccountInfo&) const = default;
};

// "contactInfo".
struct VXContactInfo {
    std::optional<std::string> tel;
    std::optional<std::string> email;
    std::optional<std::string> address;
    std::optional<std::string> qq;
    std::optional<std::string> weiBo;
    std::optional<std::string> weiXin;
    bool operator==(const VXContactInfo&) const = default;
};

// "clientInfo".
struct VXClientInfo {
    std::optional<std::string> network;
    std::optional<std::string> carrier;
    std::optional<std::string> systemVersion;
    std::optional<std::string> os;
    std::optional<std::string> device;
    std::optional<std::string> mobilePhoneManufacturers;
    bool operator==(const VXClientInfo&) const = default;
};

struct VXUserData {
    std::optional<VXPersonalInfo> personalInfo;
    std::optional<VXAccountInfo> accountInfo;
    std::optional<VXContactInfo> contactInfo;
    std::optional<VXClientInfo> clientInfo;
    std::optional<std::string> appVersion;
    std::optional<std::string> extra;

    // One JSON object: each set part as a nested object (a set but empty part as {}), then
    // "appVersion" and "extra" when set. Text that is not UTF-8 goes out with replacement
    // characters; never throws.
    [[nodiscard]] std::string encode() const;

    // Never fails: no text, text that is not JSON or whose top level is no object gives the
    // empty record. A part is made only when its key holds an object. Each text field takes a
    // JSON text as it is and a number as its decimal text; any other value (null, boolean,
    // array, object) leaves the field absent, so a text field never holds something else.
    static VXUserData decodeWithJsonString(const std::optional<std::string>& text);

    bool operator==(const VXUserData&) const = default;
};
