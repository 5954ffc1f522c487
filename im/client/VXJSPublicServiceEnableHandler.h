#pragma once

#include <memory>
#include <string>

#include "im/client/VXJSPublicServiceHandler.h"
#include "im/client/VXPublicServiceWebViewDelegate.h"

// The handler a page enables with "config": it hands the page a token for the signed-in user,
// once the user agreed (asked once per service and remembered under "vx_mp_auth_dict": 1
// allowed, 2 refused) and the application's data source gave the user's details. Every answer
// releases the page's callback. Its pending steps hold it weakly: a handler the screen replaced
// answers nothing more. Calls arrive on the main thread; completions may come on any thread.
class VXJSPublicServiceEnableHandler : public VXJSPublicServiceHandler,
                                       public std::enable_shared_from_this<VXJSPublicServiceEnableHandler> {
  public:
    static constexpr const char* kAuthorizationDictionaryKey = "vx_mp_auth_dict";
    static constexpr const char* kRefusedText = "用户不同意";

    explicit VXJSPublicServiceEnableHandler(std::weak_ptr<VXPublicServiceWebViewDelegate> delegate)
        : delegate_(std::move(delegate)) {}

    void getToken(const std::string& callbackId) override;
    void getUserDetailInfoAndUploadForCallbackId(const std::string& callbackId);

    // The decision stored for a key: 0 when none.
    [[nodiscard]] static long storedDecision(const std::string& authorizationKey);
    // Stores a decision under the key, keeping the other keys' entries, and synchronises.
    static void storeDecision(const std::string& authorizationKey, long decision);

  private:
    void answerError(const std::string& callbackId);
    void answer(const std::string& callbackId, const nlohmann::ordered_json& result);
    [[nodiscard]] std::string authorizationKey() const;

    std::weak_ptr<VXPublicServiceWebViewDelegate> delegate_;
};
