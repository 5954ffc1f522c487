/*
 * Keeps a user's id, name and portrait, makes up a name from the id when none is stored, and moves
 * the record in and out of keyed archives.
 */
#include "im/client/VXUserInfo.h"

#include <nlohmann/json.hpp>

#include "platform/base/Json.h"

VXUserInfo::VXUserInfo(std::optional<std::string> userId, std::optional<std::string> name,
                       std::optional<std::string> portrait)
    : userId_(std::move(userId)), name_(std::move(name)), portraitUri_(std::move(portrait)) {}

std::string VXUserInfo::name() const {
    if (name_) return *name_;
    return "user<" + userId_.value_or("") + ">";
}

std::optional<std::string> VXDetailUserInfo::jsonString() const {
    nlohmann::json object = nlohmann::json::object();
    object["name"] = name();
    return base::toJsonText(object);
}

void VXUserInfo::encodeWithCoder(base::archive::KeyedArchiver& coder) const {
    coder.encodeString(userId_, "userId");
    // The made-up name is archived as if it had been set: a nameless user with id 7 comes back
    // with the stored name "user<7>", so it no longer compares equal to the one archived.
    coder.encodeString(name(), "name");
    coder.encodeString(portraitUri_, "portraitUri");
}

void VXUserInfo::initWithCoder(base::archive::KeyedUnarchiver& coder) {
    userId_ = coder.decodeString("userId");
    name_ = coder.decodeString("name");
    portraitUri_ = coder.decodeString("portraitUri");
}

void VXUserInfo::registerArchiveClasses() {
    base::archive::registerClass<VXUserInfo>("VXUserInfo");
    base::archive::registerClass<VXDetailUserInfo>("VXDetailUserInfo");
}
