#pragma once

#include <cstdint>
#include <memory>

namespace Vexaro {

// The monotonic time the engine's objects measure their time-outs and intervals on. Real
// time unless a test hands in a clock it can move forward.
class EngineClock {
  public:
    virtual ~EngineClock() = default;
    // Seconds from an arbitrary start; never goes back.
    [[nodiscard]] virtual double Seconds() const = 0;

    // Real monotonic time; lives for the whole process.
    [[nodiscard]] static const std::shared_ptr<const EngineClock>& Real();
};

// The engine's timings and the clock they are measured on, handed to each object (client,
// connection manager, socket handler, sockets) when it is made. Every field is in seconds
// unless its name says otherwise; the defaults are the protocol's values.
struct EngineTimings {
    // A non-blocking TCP connect still in progress after this long has failed.
    double tcpConnectTimeout = 5;
    // How long a connected socket asked to close may keep flushing its output.
    double closeFlushGrace = 4;
    // Armed on the connection's socket before it opens; an in-progress connect
    // replaces it with tcpConnectTimeout.
    double connectTimeout = 30;
    // One select pass of the connection thread, normally and while a long answer arrives.
    int selectWaitMillis = 1000;
    int longAnswerSelectWaitMillis = 10;
    // While a request awaits its answer, the connection thread looks at its socket without
    // sleeping for up to this long (real time) before it sleeps in select, as long as the
    // answers come within it (a server on this machine or next to it). A wake-up from sleep
    // by data from another processor costs tens of microseconds on a virtual machine, more
    // than such a server needs to answer. 0 turns it off.
    int answerPollMicros = 50;
    // A ping goes out after this long without one.
    double pingInterval = 180;
    // A ping is not repeated within this long.
    double pingThrottle = 5;
    // An unanswered ping ends the connection after this long.
    double pingAnswerTimeout = 3;
    // CONNECT without CONNACK for longer than this fails the connect.
    double connectAckTimeout = 9;
    // A sent request without an answer for this long is answered with a time-out.
    double responseTimeout = 31;
    // The send window: at most this many published messages wait for their acknowledgement
    // (one more per further thread sending at the same moment). A sender other than the
    // connection thread that would pass it waits (real time) until acknowledgements or
    // time-outs free room, the connection ends, or responseTimeout and one second have
    // passed; so a burst of sends holds bounded memory in the waiting table and the output
    // queue.
    int sendWindow = 1000;
    // A second connect within this long of the current one reuses it.
    double reconnectWindow = 2;
    // Wait after disconnecting the previous connection before starting a new one.
    double disconnectWait = 1;
    // Wait before following a server redirect, and how many redirects are followed.
    double redirectWait = 5;
    int redirectRetries = 5;
    // Wait between closing a connection's socket and deleting it.
    double releaseWait = 1;
    // Validity of the cached navigation answer and of the cached host address.
    double navigationCacheMaxAge = 7201;
    double hostCacheMaxAge = 86400;
    // Send and receive time-outs of the navigation and of the media transfer sockets.
    double navigationSocketTimeout = 30;
    double transferSocketTimeout = 60;
    // The limits of one media transfer, so that a server that trickles its bytes cannot keep
    // a transfer slot: a transfer ends with 30002 once transferDeadline has passed since it
    // left the queue (connect to last byte), and once fewer than transferLowSpeedBytes moved
    // during a window of transferLowSpeedWindow (body bytes sent by an upload, received by a
    // download; windows follow one another from the transfer's start). Ten
    // minutes and 1 KiB/s over 30 s: a sent picture (about 100 KB) or a one-minute voice clip
    // (under 100 KB) finishes even at that floor, a full-size photo of 6 MB at 10 KB/s (a
    // slow 2G data connection); a 30-second loss of signal ends a download, which then
    // resumes from its resume file.
    double transferDeadline = 600;
    double transferLowSpeedWindow = 30;
    int64_t transferLowSpeedBytes = 30 * 1024;
    // How often (real time) a transfer waiting on its socket looks at its limits and at
    // this clock.
    int transferCheckMillis = 250;
    // The receive worker's loop, its forced message pull and its chatroom pull retry.
    double workerInterval = 1;
    double syncInterval = 180;
    double chatroomPullRetry = 3;
    // Pause between delivering the records of one pulled batch.
    int deliveryPauseMillis = 10;

    // The clock of the time-outs and intervals above (the waits themselves are real).
    std::shared_ptr<const EngineClock> clock = EngineClock::Real();
    [[nodiscard]] double Now() const { return clock->Seconds(); }
};

}  // namespace Vexaro
