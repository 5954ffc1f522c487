#pragma once

#include <string>

// Opens a link of a public-service profile row (owner, history).
class VXPublicServiceProfileViewUrlDelegate {
  public:
    virtual ~VXPublicServiceProfileViewUrlDelegate() = default;
    virtual void gotoUrl(const std::string& url) = 0;
};
