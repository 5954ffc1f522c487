#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>

#include "im/client/VXPublicServiceMenu.h"
#include "platform/device/Location.h"

// A public service: an account that users follow and that talks to them in its own
// conversation (conversation type 7 or 8, the service's id as target id).
class VXPublicServiceProfile {
  public:
    // A profile filled from a properties dictionary ("name", "descriptions", "userID",
    // "thumbnailUrl", "owner", "ownerUrl", "serviceTel", "histroyMsgUrl", "scope" as texts,
    // "followed" and "isGlobal" as booleans, "latitude" and "longitude" as the location, 0
    // when absent); the whole dictionary is kept in jsonDict. A value that is no object gives
    // an empty profile.
    static std::shared_ptr<VXPublicServiceProfile> publicServiceWithProperties(const nlohmann::json& properties);

    // Fills introduction, followed, global and menu from the profile text the store keeps
    // ({"introduction", "follow", "isGlobal", "menu"}). No text, or text that is no JSON
    // object, changes nothing; an absent, empty or non-array "menu" leaves menu as it was.
    void initContent(const std::optional<std::string>& content);

    std::optional<std::string> name;
    std::optional<std::string> introduction;
    std::optional<std::string> publicServiceId;
    std::optional<std::string> portraitUrl;
    std::optional<std::string> owner;
    std::optional<std::string> ownerUrl;
    std::optional<std::string> publicServiceTel;
    std::optional<std::string> histroyMsgUrl;
    device::Location location;
    std::optional<std::string> scope;
    unsigned publicServiceType = 0;  // conversation type: 7 or 8
    bool followed = false;
    std::optional<VXPublicServiceMenu> menu;
    bool global = false;

    bool isFollowed() const { return followed; }
    bool isGlobal() const { return global; }
    // The dictionary the profile was built from by publicServiceWithProperties; null otherwise.
    const nlohmann::json* jsonDict() const { return jsonDict_.get(); }

  private:
    // Never changed once kept, so copies of a profile share it.
    std::shared_ptr<const nlohmann::json> jsonDict_;
};
