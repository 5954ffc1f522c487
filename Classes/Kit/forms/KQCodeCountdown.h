#pragma once

#include <memory>
#include <string>

namespace ui {
class Button;
}

// The send-code button's countdown after an SMS code was sent: "59秒后重新发送" down to
// "01秒后重新发送", one step a second, the button taking no touches meanwhile; then the
// restored title and the button usable again, 59 seconds after the start. The ticks run
// on the global queue and change the button only through the main queue.
class KQCodeCountdown {
  public:
    static constexpr int kStart = 59;
    static constexpr const char* kSendTitle = "发送验证码";
    // The restored title of the settings screens' code buttons.
    static constexpr const char* kGetTitle = "获取验证码";

    explicit KQCodeCountdown(std::string restoredTitle = kSendTitle);
    // Stops the ticks; the button keeps what it shows.
    ~KQCodeCountdown();
    KQCodeCountdown(const KQCodeCountdown&) = delete;
    KQCodeCountdown& operator=(const KQCodeCountdown&) = delete;

    // Main thread. A countdown still running is replaced by the new one.
    void start(const std::shared_ptr<ui::Button>& button);
    [[nodiscard]] bool isRunning() const;

    // "%.2d秒后重新发送" of the counter modulo 60.
    [[nodiscard]] static std::string titleFor(int counter);

  private:
    struct State;
    std::shared_ptr<State> state_;
    std::string restoredTitle_;
};
