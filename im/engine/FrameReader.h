#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "im/engine/ReceivedPacket.h"

namespace Vexaro {

// What NextPacket tells its caller besides the packet.
struct FrameReport {
    // A header failed its checksum or declared an impossible length: everything
    // buffered was dropped and the caller should Reset.
    bool corrupt = false;
    // The message id of a PUBACK or QUERYACK whose body is still arriving.
    std::optional<uint16_t> partialAnswerId;
};

// Cuts the received byte stream of one connection into packets, also when a packet
// arrives in many pieces. Used by one thread only.
class FrameReader {
  public:
    // The largest single receive of the socket.
    static constexpr size_t kChunkSize = 20480;
    // Room for a header that is still incomplete when the next full chunk arrives.
    static constexpr size_t kRingCapacity = kChunkSize + 16;

    FrameReader();

    // Stores the chunk; false, storing nothing, when it does not fit in the free space.
    // Draining with NextPacket after every chunk of at most kChunkSize bytes keeps room.
    [[nodiscard]] bool Write(const void* bytes, size_t count);
    // The next complete packet, or null when none is complete yet (or the stream is
    // corrupt, see report). Call in a loop after every Write until it yields null.
    [[nodiscard]] std::unique_ptr<ReceivedPacket> NextPacket(FrameReport& report);
    // Empties the ring and drops the pending packet.
    void Reset();

    [[nodiscard]] size_t Buffered() const { return held_; }
    [[nodiscard]] bool HasPending() const { return pending_ != nullptr; }

  private:
    bool ReadByte(size_t& position, size_t& held, uint8_t& byte) const;
    // Moves up to count bytes from the ring into target; returns how many.
    size_t Drain(uint8_t* target, size_t count);
    void FillBody(ReceivedPacket& packet);
    static void ReportPartial(const ReceivedPacket& packet, FrameReport& report);
    std::unique_ptr<ReceivedPacket> Corrupt(FrameReport& report);

    std::vector<uint8_t> ring_;
    size_t readPosition_ = 0;
    size_t writePosition_ = 0;
    size_t held_ = 0;
    std::unique_ptr<ReceivedPacket> pending_;
};

}  // namespace Vexaro
