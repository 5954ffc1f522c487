#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "sandbox/ImPacketCodec.h"
#include "tests/sandbox/MessagingTestPeer.h"

namespace vexaro {
class HistoryMessagesOuput;
class NotifyMsg;
}  // namespace vexaro

namespace sandbox::testing {

inline constexpr uint16_t kNoAnswer = 0xFFFF;

// A payload that decodes as no message: a length-delimited field that claims more bytes than
// follow.
inline const std::string kUndecodable = std::string("\x0a\x05", 2) + "ab";

// A PUBACK as the client reads it.
struct Ack {
    uint16_t id = 0;
    uint32_t seconds = 0;
    uint16_t status = 0;
    uint16_t millis = 0;
    std::string uid;
    bool duplicate = false;
    [[nodiscard]] int64_t time() const { return int64_t{seconds} * 1000 + millis; }
};

// A PUBLISH from the server.
struct Push {
    std::string topic;
    std::string target;
    uint16_t id = 0;
    uint8_t qos = 0;
    bool duplicate = false;
    std::string payload;
};

// A QUERYACK: kNoAnswer when none came.
struct Answer {
    uint16_t status = kNoAnswer;
    std::string payload;
};

// The payload as a message of type T; a failed expectation when it does not decode.
template <typename T>
T decoded(const std::string& payload) {
    T message;
    EXPECT_TRUE(message.ParseFromString(payload));
    return message;
}

// A message of the class as the client publishes it, its content {"content": text}.
std::string demoTalkText(const std::string& text, const std::string& classname = "VX:TxtMsg");

// A blocking protocol client: signs in with a token, publishes and queries, reads frames.
// Waiting for a frame of one type keeps the others it reads, in order, for later.
class MessagingTestClient {
  public:
    MessagingTestClient(int port, const std::string& token);
    // Without a CONNECT.
    explicit MessagingTestClient(int port) : peer_(port) {}

    // The CONNACK accepted the token.
    [[nodiscard]] bool signedIn() const { return signedIn_; }

    uint16_t publish(const std::string& topic, const std::string& target, const std::string& payload,
                     uint8_t qos = 1);
    // Publishes and takes the acknowledgement.
    Ack send(const std::string& topic, const std::string& target, const std::string& payload);
    Answer query(const std::string& topic, const std::string& target, const std::string& payload);
    // A "pullMsg" from syncTime, expected to succeed.
    vexaro::HistoryMessagesOuput pull(int64_t syncTime);
    Ack ack();
    Push push();
    // The next notice, as its payload.
    vexaro::NotifyMsg notice();
    // The type of the next frame in arrival order, without taking it.
    std::optional<uint8_t> peekType();
    // Nothing is left and nothing arrives for a moment.
    bool silent();

  private:
    std::optional<ImFrame> next(uint8_t type);

    MessagingTestPeer peer_;
    std::deque<ImFrame> kept_;
    uint16_t nextId_ = 0;
    bool signedIn_ = false;
};

}  // namespace sandbox::testing
