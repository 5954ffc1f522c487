#pragma once

#include <optional>
#include <string>

#include "sandbox/ImPacketCodec.h"

namespace sandbox::testing {

// A blocking loopback client for the messaging stand-ins.
class MessagingTestPeer {
  public:
    explicit MessagingTestPeer(int port, ImMask mask = defaultImMask());
    ~MessagingTestPeer();
    MessagingTestPeer(const MessagingTestPeer&) = delete;
    MessagingTestPeer& operator=(const MessagingTestPeer&) = delete;

    [[nodiscard]] bool connected() const { return fd_ >= 0; }
    bool sendRaw(const std::string& bytes);
    bool sendFrame(uint8_t type, uint8_t qos, const std::string& body);
    // The next frame within seconds; nullopt on silence, close or a corrupt stream.
    std::optional<ImFrame> nextFrame(double seconds = 5);
    // Every byte until the peer closes (or seconds pass); closed tells which.
    std::string readUntilClosed(double seconds, bool& closed);

  private:
    int fd_ = -1;
    ImMask mask_;
    ImFrameDecoder decoder_;
};

// A CONNECT body as a client writes it.
std::string connectBody(const std::string& clientId, const std::string& userName,
                        const std::string& password);
// A PUBLISH or QUERY body with a valid check field.
std::string requestBody(const std::string& topic, const std::string& targetId, uint16_t messageId,
                        const std::string& payload);

}  // namespace sandbox::testing
