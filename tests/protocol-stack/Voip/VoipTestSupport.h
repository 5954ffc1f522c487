#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "protocol-stack/Voip/Voip.h"
#include "sandbox/NavigationServer.h"
#include "sandbox/VoiceCallServer.h"
#include "tests/support/SettingsOverride.h"

namespace kqx::testing {

inline constexpr const char* kVoipTestAppKey = "k7tq2mzr9hvy4";

// The voice-call side of the messaging service on loopback: the navigation server naming the
// voice-call server, which takes every callee as online, and the app's navigation URL pointed
// at it. The destructor waits for the signalling threads still running.
class VoipSandbox {
  public:
    VoipSandbox();
    ~VoipSandbox();

    sandbox::NavigationServer navigation{{"127.0.0.1", 0, "127.0.0.1:1", "127.0.0.1:1"}};
    sandbox::VoiceCallServer voice{{"127.0.0.1", 0, 0, kVoipTestAppKey, nullptr, 120, nullptr}};

  private:
    std::unique_ptr<SettingsOverride> settings_;
};

// A local port P such that UDP ports P and P + 10 are both free now.
int freeCallPort();

// The datagrams the voice-call server got on one of its ports.
size_t voipDatagramsAt(const sandbox::VoiceCallServer& server, bool relay);

// The one report of a request, waited for on the test's thread.
class RecordedVoipReport : public IVoipCallback {
  public:
    int OnData(const char* data, int length) override;
    void OnError(int code, const char* message) override;

    // Waits until a report came; false when none did within the limit.
    bool wait();
    [[nodiscard]] int reports() const;
    [[nodiscard]] std::optional<std::string> data() const;
    [[nodiscard]] int code() const;
    [[nodiscard]] std::string message() const;

  private:
    mutable std::mutex lock_;
    int reports_ = 0;
    std::optional<std::string> data_;
    int code_ = 0;
    std::string message_;
};

}  // namespace kqx::testing
