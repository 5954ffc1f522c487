/*
 * Answers each token request at once with an error, or not at all once the delegate is gone.
 */
#include "im/client/VXJSPublicServiceDisableHandler.h"

#include <nlohmann/json.hpp>

void VXJSPublicServiceDisableHandler::getToken(const std::string& callbackId) {
    if (auto delegate = delegate_.lock())
        delegate->sendResultEventWithCallbackId(callbackId, nlohmann::ordered_json{{"status", "error"}}, true);
}
