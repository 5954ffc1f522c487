#pragma once

#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

// What a script-bridge handler needs of the web page screen that owns it. The answer may be
// sent from any thread; the other operations are called on the main thread.
class VXPublicServiceWebViewDelegate {
  public:
    virtual ~VXPublicServiceWebViewDelegate() = default;
    virtual void sendResultEventWithCallbackId(const std::string& callbackId, const nlohmann::ordered_json& resultDict,
                                               bool doDelete) = 0;
    // Asks the user for consent; result gets true when the user agrees.
    virtual void presentAuthorizationViewControllerWithResult(std::function<void(bool granted)> result) = 0;
    virtual unsigned long getPublicServiceType() = 0;
    virtual std::string getPublicServiceId() = 0;
    virtual std::string getPublicServiceName() = 0;
};
