#pragma once

#include <cstdint>

#include "im/engine/CVmtpPackage.h"

namespace Vexaro {

// A packet whose body is one 16-bit value: QUERYCON (the message id) and DISCONNECT (the
// reason).
template <int Type>
class CVmtpSimpleAck : public CVmtpPackage {
    static_assert(Type == QUERYCON || Type == DISCONNECT, "only QUERYCON and DISCONNECT are simple");

  public:
    explicit CVmtpSimpleAck(uint16_t value) : CVmtpPackage(static_cast<VmtpType>(Type), 0) {
        PacketBuffer body;
        body.AppendU16(value);
        Finish(body);
    }
};

}  // namespace Vexaro
