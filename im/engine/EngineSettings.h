#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace Vexaro {

// The engine's timing constants in one place. The engine's threads measure them on real
// (monotonic) time; tests shorten them. Every field is in seconds unless its name says
// otherwise.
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
    // The receive worker's loop, its forced message pull and its chatroom pull retry.
    double workerInterval = 1;
    double syncInterval = 180;
    double chatroomPullRetry = 3;
    // Pause between delivering the records of one pulled batch.
    int deliveryPauseMillis = 10;
};

// Process-wide engine settings: the timings above and the 8-byte mask applied to every
// packet body (shared with the messaging server). Safe to read from any thread; tests
// change them before starting a connection. base::resetForTests() restores the defaults.
class EngineSettings {
  public:
    using BodyMask = std::array<uint8_t, 8>;

    // The settings key of the body mask: 16 hexadecimal digits.
    static constexpr std::string_view kBodyMaskKey = "vexaro.bodyMask";
    static constexpr BodyMask kDefaultBodyMask = {0x5A, 0x3C, 0x96, 0xE1, 0x2B, 0x7D, 0xC4, 0x18};

    [[nodiscard]] static EngineTimings Timings();
    static void SetTimings(const EngineTimings& timings);

    // Read from the settings on first use; a malformed setting is reported on stderr and
    // the default is used.
    [[nodiscard]] static BodyMask GetBodyMask();
    static void SetBodyMask(const BodyMask& mask);

    // Exactly 16 hexadecimal digits (either case), else nullopt.
    [[nodiscard]] static std::optional<BodyMask> ParseBodyMask(std::string_view hex);
};

}  // namespace Vexaro
