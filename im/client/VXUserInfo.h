#pragma once

#include <optional>
#include <string>

#include "platform/base/ObjectArchive.h"

// A user as the messaging library knows it: id, name and portrait. Contents carry the
// sender's copy inside their body under "user". Archived under "userId", "name" (through the
// getter, so a user without a name comes back named "user<ID>") and "portraitUri".
class VXUserInfo : public base::archive::Coding {
  public:
    VXUserInfo() = default;
    VXUserInfo(std::optional<std::string> userId, std::optional<std::string> name,
               std::optional<std::string> portrait);
    ~VXUserInfo() override = default;

    [[nodiscard]] std::string archiveClassName() const override { return "VXUserInfo"; }
    void encodeWithCoder(base::archive::KeyedArchiver& coder) const override;
    void initWithCoder(base::archive::KeyedUnarchiver& coder) override;
    // Makes the user classes known to the archive reader (done by the records that hold them).
    static void registerArchiveClasses();

    [[nodiscard]] const std::optional<std::string>& userId() const { return userId_; }
    void setUserId(std::optional<std::string> userId) { userId_ = std::move(userId); }

    // The stored name, or "user<ID>" when none is stored.
    [[nodiscard]] std::string name() const;
    // The name exactly as stored (absent when none was set).
    [[nodiscard]] const std::optional<std::string>& storedName() const { return name_; }
    void setName(std::optional<std::string> name) { name_ = std::move(name); }

    [[nodiscard]] const std::optional<std::string>& portraitUri() const { return portraitUri_; }
    void setPortraitUri(std::optional<std::string> portraitUri) { portraitUri_ = std::move(portraitUri); }

    friend bool operator==(const VXUserInfo& a, const VXUserInfo& b) {
        return a.userId_ == b.userId_ && a.name_ == b.name_ && a.portraitUri_ == b.portraitUri_;
    }

  private:
    std::optional<std::string> userId_;
    std::optional<std::string> name_;
    std::optional<std::string> portraitUri_;
};

// The user record the public-service web page hands to its script bridge.
class VXDetailUserInfo : public VXUserInfo {
  public:
    using VXUserInfo::VXUserInfo;
    [[nodiscard]] std::string archiveClassName() const override { return "VXDetailUserInfo"; }
    // {"name": name} as JSON text, the name through the getter.
    [[nodiscard]] std::optional<std::string> jsonString() const;
};
