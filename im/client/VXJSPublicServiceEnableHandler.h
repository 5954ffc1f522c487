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
// origin (the type and id alone, given on the service's own pages) still answers for the
// service's origins until one of their own is stored; it is kept as it is. Every answer
// releases the page's callback. Its pending steps hold it weakly: a handler the screen
// replaced answers nothing more. Calls arrive on the main thread; completions may come on any
// thread.
class VXJSPublicServiceEnableHandler : public VXJSPublicServiceHandler,
                                       public std::enable_shared_from_this<VXJSPublicServiceEnableHandler> {
  public:
    static constexpr const char* kAuthorizationDictionaryKey = "vx_mp_auth_dict";
    static constexpr const char* kRefusedText = "用户不同意";

    // origin: the origin of the page that enabled it, one of the service's.
    VXJSPublicServiceEnableHandler(std::weak_ptr<VXPublicServiceWebViewDelegate> delegate, std::string origin)
        : delegate_(std::move(delegate)), origin_(std::move(origin)) {}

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
    // The decision for this service and origin, else the one stored for the service alone.
    [[nodiscard]] long decision() const;

    std::weak_ptr<VXPublicServiceWebViewDelegate> delegate_;
    const std::string origin_;
};
