#pragma once

#include <functional>
#include <memory>
#include <string>

class VXDetailUserInfo;

// What the app tells the public-service pages about its user, installed on VXIMInternalClient.
// The completions may run on any thread.
class VXPublicServiceDataSource {
  public:
    virtual ~VXPublicServiceDataSource() = default;
    // The signed-in user's details for a page that asked for a token; null when there are none.
    virtual void getCurrentUserDetailInfoWithCompletion(
        std::function<void(const std::shared_ptr<VXDetailUserInfo>& details)> completion) = 0;
};

// A data source that also decides whether the user must agree before a public service gets
// the details (found with dynamic_cast; without it no consent is asked).
class VXPublicServiceAuthorizationDataSource {
  public:
    virtual ~VXPublicServiceAuthorizationDataSource() = default;
    // needed: the user must be asked.
    virtual void isNeedAuthorizationForPublicServiceType(unsigned long publicServiceType,
                                                         const std::string& publicServiceId,
                                                         const std::string& publicServiceName,
                                                         std::function<void(bool needed)> completion) = 0;
};
