#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "im/engine/PacketBuffer.h"
#include "im/engine/VmtpFraming.h"

namespace Vexaro {

class CCommand;

// An outgoing packet: the complete bytes (fixed header, checksum, remaining length,
// masked body), built entirely by the subclass's constructor.
class CVmtpPackage {
  public:
    virtual ~CVmtpPackage() = default;
    CVmtpPackage(const CVmtpPackage&) = delete;
    CVmtpPackage& operator=(const CVmtpPackage&) = delete;

    [[nodiscard]] virtual size_t Size() const { return packet_.Size(); }
    [[nodiscard]] virtual const uint8_t* Data() const { return packet_.Data(); }
    // Called by the connection before every send; no packet needs it.
    virtual void Prepare() {}
    // The command the packet was built for, when it carries one.
    [[nodiscard]] virtual CCommand* GetCommand() const { return nullptr; }

  protected:
    CVmtpPackage(VmtpType type, int qos);

    // Masks the body and appends checksum, remaining length and body to the packet.
    void Finish(PacketBuffer& body);

    // The body of PUBLISH and QUERY: check field, topic, target id, message id, payload.
    static void AppendCheckedBody(PacketBuffer& body, uint16_t messageId, const void* payload, size_t length,
                                  std::string_view topic, std::string_view targetId);

  private:
    PacketBuffer packet_;
};

}  // namespace Vexaro
