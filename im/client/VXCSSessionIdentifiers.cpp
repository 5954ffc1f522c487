/*
 * Builds the shared JSON body from the session identifiers.
 */
#include "im/client/VXCSSessionIdentifiers.h"

#include <nlohmann/json.hpp>

std::optional<std::string> VXCSSessionIdentifiers::encode() const {
    // A default json value is null; this one stays "{}" when nothing is set.
    nlohmann::json body = nlohmann::json::object();
    if (uid) body["uid"] = *uid;
    if (cid) body["sid"] = *cid;
    if (pid) body["pid"] = *pid;
    return jsonData(body);
}
