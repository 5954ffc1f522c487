/*
 * Looks each service root up in the settings at every call, with a loopback fallback, and trims it
 * so that the URL builder can join its pieces unchecked.
 */
#include "Classes/Kit/request/KQServiceURL.h"

#include "platform/base/Settings.h"

namespace {

std::string root(const char* key, const char* fallback) {
    // All trailing slashes go, since the join adds its own: "x/home//" becomes "x/home", and
    // slashes alone become empty.
    std::string value = base::Settings::string(key, fallback);
    while (!value.empty() && value.back() == '/') value.pop_back();
    return value;
}

}  // namespace

std::string KQCenterServiceURL() {
    return root("backend.centerRoot", "http://127.0.0.1:18080/center");
}

std::string KQCommunityServiceURL() {
    return root("backend.communityRoot", "http://127.0.0.1:18080/community");
}

std::string KQHomeServiceURL() {
    return root("backend.homeRoot", "http://127.0.0.1:18080/home");
}

std::string KQContactsServiceURL() {
    return root("backend.contactsRoot", "http://127.0.0.1:18080/contacts");
}

std::string KQServiceURL(std::string_view root, std::string_view controller, std::string_view action) {
    std::string url;
    // The extra 6 are the five characters of "/api/" and the one "/" before the action.
    url.reserve(root.size() + controller.size() + action.size() + 6);
    url.append(root).append("/api/").append(controller).append("/").append(action);
    return url;
}
