/*
 * Builds the rating's JSON body: an identifier that is not set leaves its key out, while the other
 * four keys are always written.
 */
#include "im/client/VXCSEvaluateMessage.h"

#include <nlohmann/json.hpp>

std::optional<std::string> VXCSEvaluateMessage::encode() const {
    nlohmann::json body = nlohmann::json::object();
    if (uid) body["uid"] = *uid;
    if (cid) body["sid"] = *cid;
    if (pid) body["pid"] = *pid;
    body["source"] = source;
    body["suggest"] = suggest.value_or("");
    body["isresolve"] = isRobotResolved ? 1 : 0;
    body["type"] = std::to_string(type);
    return jsonData(body);
}
