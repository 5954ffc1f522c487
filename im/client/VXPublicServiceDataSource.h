#pragma once

#include <functional>
#include <memory>
#include <string>

class VXDetailUserInfo;

// What the application tells the public-service web pages about its user. Installed on
// VXIMInternalClient; this app installs none. Completions may be called on any thread, once.
class VXPublicServiceDataSource {
  public:
    virtual ~VXPublicServiceDataSource() = default;
    // The signed-in user's details for a page's token, or nullptr.
    virtual void getCurrentUserDetailInfoWithCompletion(
        std::function<void(std::shared_ptr<VXDetailUserInfo> info)> completion) = 0;
};

// The data source's optional question: must the user be asked before a service gets the
// details? A data source without it is taken as answering no.
class VXPublicServiceAuthorizationDataSource {
  public:
    virtual ~VXPublicServiceAuthorizationDataSource() = default;
    virtual void isNeedAuthorizationForPublicServiceType(unsigned long publicServiceType,
                                                         const std::string& publicServiceId,
                                                         const std::string& publicServiceName,
                                                         std::function<void(bool needed)> completion) = 0;
};
