#pragma once

#include <memory>
#include <string>

#include "im/client/VXJSPublicServiceHandler.h"
#include "im/client/VXPublicServiceWebViewDelegate.h"

// The handler a page of the service's origin enables with "config": it hands the page a token
// for the signed-in user, once the user agreed and the application's data source gave the
// user's details. The user is asked once per service and origin and the answer remembered
// under "vx_mp_auth_dict" (1 allowed, 2 refused), keyed by the service type in decimal, the
// service id, "@" and the origin (consentKey). A decision stored before decisions named an
// origin (the type and id alone) still answers on the configured origin of the service's
// pages until one of its own is stored, and nowhere else: given when every page counted as
// the service's, it cannot tell which origin the user saw. It is kept as it is. Every answer
// releases the page's callback. Its pending steps hold it weakly: a handler the screen
// replaced answers nothing more. Calls arrive on the main thread; completions may come on any
// thread.
class VXJSPublicServiceEnableHandler : public VXJSPublicServiceHandler,
                                       public std::enable_shared_from_this<VXJSPublicServiceEnableHandler> {
  public:
    static constexpr const char* kAuthorizationDictionaryKey = "vx_mp_auth_dict";
    static constexpr const char* kRefusedText = "用户不同意";

    // origin: the origin of the page that enabled it, one of the service's; configuredOrigin:
    // whether it is the configured origin of the service's pages.
    VXJSPublicServiceEnableHandler(std::weak_ptr<VXPublicServiceWebViewDelegate> delegate, std::string origin,
                                   bool configuredOrigin)
        : delegate_(std::move(delegate)), origin_(std::move(origin)), configuredOrigin_(configuredOrigin) {}

    void getToken(const std::string& callbackId) override;
    void getUserDetailInfoAndUploadForCallbackId(const std::string& callbackId);

    // The decision stored for a key: 0 when none.
    [[nodiscard]] static long storedDecision(const std::string& authorizationKey);
    // Stores a decision under the key, keeping the other keys' entries, and synchronises.
    static void storeDecision(const std::string& authorizationKey, long decision);
    // The key of a decision for a service (its type and id, as the upload names it) on an origin.
    [[nodiscard]] static std::string consentKey(const std::string& serviceKey, const std::string& origin);

  private:
    void answerError(const std::string& callbackId);
    void answer(const std::string& callbackId, const nlohmann::ordered_json& result);
    // The service's type in decimal and its id: the upload's name, and the key of decisions
    // stored before they named an origin.
    [[nodiscard]] std::string authorizationKey() const;
    // The decision for this service and origin, else, on the configured origin, the one stored
    // for the service alone.
    [[nodiscard]] long decision() const;

    std::weak_ptr<VXPublicServiceWebViewDelegate> delegate_;
    const std::string origin_;
    const bool configuredOrigin_;
};
