#pragma once

#include <string>

// Answers a page's "getToken" call. The web page screen holds one handler at a time.
class VXJSPublicServiceHandler {
  public:
    virtual ~VXJSPublicServiceHandler() = default;
    virtual void getToken(const std::string& callbackId) = 0;
};
