/*
 * Turns a user's profile record into JSON text and back. encode() passes the four nested parts to
 * putPart and decodeWithJsonString() passes them to readPart; both walk the fields listed with
 * Boost.Describe, so one list drives writing and reading. The part keys are spelled out in both
 * methods and must agree, or a written part is not read back.
 */
#include "im/client/VXUserData.h"

#include <boost/describe.hpp>
#include <boost/mp11/algorithm.hpp>
#include <nlohmann/json.hpp>

#include "platform/base/Json.h"

// A field's C++ name is its JSON key: renaming one changes the text format, and a field missing
// from its list is neither written nor read.
BOOST_DESCRIBE_STRUCT(VXPersonalInfo, (), (realName, sex, birthday, age, job, portraitUri, comment))
BOOST_DESCRIBE_STRUCT(VXAccountInfo, (), (userName, nickName, appUserId))
BOOST_DESCRIBE_STRUCT(VXContactInfo, (), (tel, email, address, qq, weiBo, weiXin))
BOOST_DESCRIBE_STRUCT(VXClientInfo, (), (network, carrier, systemVersion, os, device, mobilePhoneManufacturers))

namespace {

using nlohmann::json;

template <class Part>
using Fields = boost::describe::describe_members<Part, boost::describe::mod_public>;

// A text as it is, a number as its decimal text; nothing for any other value.
std::optional<std::string> fieldText(const json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end()) return std::nullopt;
    if (it->is_string()) return it->get<std::string>();
    // An "age" of 30 is read as "30", and encode() then writes it back as a text, not a number.
    if (it->is_number()) return base::jsonValueText(*it);
    return std::nullopt;
}

template <class Part>
void putPart(json& top, const char* key, const std::optional<Part>& part) {
    if (!part) return;
    // An explicit object, because a default json value is null and readPart would skip it: a part
    // with no field set must still come back as set.
    json fields = json::object();
    boost::mp11::mp_for_each<Fields<Part>>([&](auto member) {
        if (const auto& value = (*part).*member.pointer) fields[member.name] = *value;
    });
    top[key] = std::move(fields);
}

template <class Part>
void readPart(const json& top, const char* key, std::optional<Part>& part) {
    auto it = top.find(key);
    if (it == top.end() || !it->is_object()) return;
    Part read;
    boost::mp11::mp_for_each<Fields<Part>>(
        [&](auto member) { read.*member.pointer = fieldText(*it, member.name); });
    part = std::move(read);
}

}  // namespace

std::string VXUserData::encode() const {
    json top = json::object();
    putPart(top, "personalInfo", personalInfo);
    putPart(top, "accountInfo", accountInfo);
    putPart(top, "contactInfo", contactInfo);
    putPart(top, "clientInfo", clientInfo);
    if (appVersion) top["appVersion"] = *appVersion;
    if (extra) top["extra"] = *extra;
    return base::toJsonText(top);
}

VXUserData VXUserData::decodeWithJsonString(const std::optional<std::string>& text) {
    VXUserData data;
    if (!text) return data;
    auto top = base::parseJson(*text);
    if (!top || !top->is_object()) return data;
    readPart(*top, "personalInfo", data.personalInfo);
    readPart(*top, "accountInfo", data.accountInfo);
    readPart(*top, "contactInfo", data.contactInfo);
    readPart(*top, "clientInfo", data.clientInfo);
    data.appVersion = fieldText(*top, "appVersion");
    data.extra = fieldText(*top, "extra");
    return data;
}
