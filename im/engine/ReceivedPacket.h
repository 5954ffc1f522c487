#pragma once

#include <cstdint>
#include <vector>

namespace Vexaro {

// One packet taken out of the received stream. The body is still masked.
struct ReceivedPacket {
    uint8_t type = 0;
    // 0x08 when the duplicate flag was set, else 0.
    uint8_t duplicate = 0;
    uint8_t qos = 0;
    uint32_t length = 0;
    // Body bytes received so far; equals length once the packet is complete.
    uint32_t received = 0;
    // length + 1 bytes; the last one is always 0.
    std::vector<uint8_t> body;
};

}  // namespace Vexaro
