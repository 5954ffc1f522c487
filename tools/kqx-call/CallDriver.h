#pragma once

#include <memory>
#include <string>

#include "tools/kqx-call/CallOptions.h"

namespace ui {
class ViewController;
}

namespace kqxcall {

// Plays the person in front of the call screens: watches the screen on top of the call hub,
// prints each change of screen ("screen NAME", "screen none") and of its state line
// ("state TEXT"), answers or rejects an incoming call, hangs up after a while, and writes what
// the call's speaker played when a call ends. Main thread only; it looks every 50 ms.
class CallDriver : public std::enable_shared_from_this<CallDriver> {
  public:
    explicit CallDriver(CallOptions options);
    // Looks at the screens now; call it from a repeating timer.
    void tick();
    // How many calls ended (their screens went away after being up).
    [[nodiscard]] int callsEnded() const { return callsEnded_; }

  private:
    void screenChanged(const std::shared_ptr<ui::ViewController>& screen, const std::string& name);
    void writeHeard() const;

    const CallOptions options_;
    std::weak_ptr<ui::ViewController> shown_;
    std::string shownName_ = "none";
    std::string shownState_;
    double shownSince_ = 0;
    bool acted_ = false;
    int callsEnded_ = 0;
};

}  // namespace kqxcall
