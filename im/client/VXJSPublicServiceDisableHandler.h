#pragma once

#include <memory>
#include <string>

#include "im/client/VXJSPublicServiceHandler.h"
#include "im/client/VXPublicServiceWebViewDelegate.h"

// The handler in force after every page load until the page sends "config": it refuses
// every token with {"status":"error"}.
class VXJSPublicServiceDisableHandler : public VXJSPublicServiceHandler {
  public:
    explicit VXJSPublicServiceDisableHandler(std::weak_ptr<VXPublicServiceWebViewDelegate> delegate)
        : delegate_(std::move(delegate)) {}
    void getToken(const std::string& callbackId) override;

  private:
    std::weak_ptr<VXPublicServiceWebViewDelegate> delegate_;
};
