#pragma once

#include <optional>

// The guard against posting twice in quick succession: a status, or a comment or reply, is
// refused while the previous successful one of the same kind is less than 10 seconds old.
// Times are the clock's uptime; main thread only.
class StatusUtil {
  public:
    static constexpr double kInterval = 10;
    static constexpr const char* kTooSoonText = "两次发表间隔少于10秒";

    static StatusUtil& shareInstance();

    // Whether one may go now; when not, the error HUD says why.
    bool canSendStatus() const;
    bool canSendReply() const;
    void updateLastSendStatusTimestamp();
    void updateLastSendReplyTimestamp();
    // Forgets both times, as a new process would (tests).
    void reset();

  private:
    // Nothing sent yet is no wait at all, whatever the uptime.
    std::optional<double> lastStatus_;
    std::optional<double> lastReply_;
};
