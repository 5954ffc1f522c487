#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "protocol-stack/Voip/Voip.h"

// The listener of one signalling request: it hands the request's one report to the call
// screen's blocks, on the signalling thread, and is gone afterwards (after OnData as after
// OnError), taking the blocks with it. Made with new; it deletes itself.
class VXVoipListener : public IVoipCallback {
  public:
    // The completed call start's text and its length.
    using DataReceiver = std::function<void(const std::string& data, int32_t length)>;
    // Every other outcome: a failure code or a reply's status, and its text.
    using ErrorReceiver = std::function<void(int32_t code, const std::string& message)>;

    VXVoipListener(DataReceiver dataRecevier, ErrorReceiver errRecevier);

    int OnData(const char* data, int length) override;
    void OnError(int code, const char* message) override;

  private:
    ~VXVoipListener() override = default;

    DataReceiver dataRecevier_;
    ErrorReceiver errRecevier_;
};
