/*
 * Turns a byte stream that arrives in arbitrary chunks into whole packets. Write copies a chunk
 * into the ring, and NextPacket first finishes a pending body and only then parses a new header.
 * Header bytes stay in the ring until the header is complete and verified, while body bytes move
 * to the packet as they come. The positions, held_ and pending_ are shared without a lock, so
 * calls must not overlap.
 */
#include "im/engine/FrameReader.h"

#include <algorithm>
#include <cstring>

#include "im/engine/EngineSettings.h"
#include "im/engine/VmtpFraming.h"

namespace Vexaro {

FrameReader::FrameReader() : ring_(kRingCapacity) {}

bool FrameReader::Write(const void* bytes, size_t count) {
    if (count == 0) return true;
    // Equal read and write positions mean either empty or full, so free space is judged by held_.
    // Subtracting from the ring size, which held_ never exceeds, cannot wrap, whereas held_ +
    // count could.
    if (bytes == nullptr || count > ring_.size() - held_) return false;
    const auto* source = static_cast<const uint8_t*>(bytes);
    // A chunk may wrap around the end: with 6 bytes left there and count 10, 6 go to the end and 4
    // to the start.
    const size_t first = std::min(count, ring_.size() - writePosition_);
    std::memcpy(ring_.data() + writePosition_, source, first);
    std::memcpy(ring_.data(), source + first, count - first);
    writePosition_ = (writePosition_ + count) % ring_.size();
    held_ += count;
    return true;
}

bool FrameReader::ReadByte(size_t& position, size_t& held, uint8_t& byte) const {
    if (held == 0) return false;
    byte = ring_[position];
    position = (position + 1) % ring_.size();
    --held;
    return true;
}

size_t FrameReader::Drain(uint8_t* target, size_t count) {
    count = std::min(count, held_);
    const size_t first = std::min(count, ring_.size() - readPosition_);
    std::memcpy(target, ring_.data() + readPosition_, first);
    std::memcpy(target + first, ring_.data(), count - first);
    readPosition_ = (readPosition_ + count) % ring_.size();
    held_ -= count;
    return count;
}

void FrameReader::FillBody(ReceivedPacket& packet) {
    packet.received +=
        static_cast<uint32_t>(Drain(packet.body.data() + packet.received, packet.length - packet.received));
}

void FrameReader::ReportPartial(const ReceivedPacket& packet, FrameReport& report) {
    // The id is the first two body bytes, high byte first: 0x12 and 0x34 after unmasking give
    // 0x1234. With fewer than two received it is not known yet.
    if ((packet.type != PUBACK && packet.type != QUERYACK) || packet.received < 2) return;
    // The body is still masked: unmask the two bytes of the message id.
    const EngineSettings::BodyMask mask = EngineSettings::GetBodyMask();
    report.partialAnswerId =
        static_cast<uint16_t>(((packet.body[0] ^ mask[0]) << 8) | (packet.body[1] ^ mask[1]));
}

std::unique_ptr<ReceivedPacket> FrameReader::Corrupt(FrameReport& report) {
    Reset();
    report.corrupt = true;
    return nullptr;
}

std::unique_ptr<ReceivedPacket> FrameReader::NextPacket(FrameReport& report) {
    report = FrameReport{};
    if (pending_) {
        FillBody(*pending_);
        if (pending_->received < pending_->length) {
            ReportPartial(*pending_, report);
            return nullptr;
        }
        // Moving out leaves pending_ null, so the next call starts at a header.
        return std::move(pending_);
    }

    // The header is read on copies of the ring state: until it is complete nothing is
    // consumed, and it is read again from its first byte when more data comes.
    size_t position = readPosition_;
    size_t held = held_;
    uint8_t header = 0;
    uint8_t checksum = 0;
    if (!ReadByte(position, held, header) || !ReadByte(position, held, checksum)) return nullptr;
    uint64_t length = 0;
    for (size_t k = 0;; ++k) {
        // The last permitted length byte still had its continuation bit set, so no valid length
        // can follow.
        if (k == kMaxRemainingLengthBytes) return Corrupt(report);
        uint8_t byte = 0;
        if (!ReadByte(position, held, byte)) return nullptr;
        // Seven bits per byte, lowest group first: 0xC1 0x02 gives 65 + 2 * 128 = 321.
        length += static_cast<uint64_t>(byte & 0x7F) << (7 * k);
        if (length > kMaxRemainingLength) return Corrupt(report);
        if ((byte & 0x80) == 0) break;
    }
    const RemainingLength encoded = EncodeRemainingLength(length);
    // The checksum is taken over the length encoded anew, not over the bytes as received. Only
    // after it matches do the ring positions advance past the header.
    if (HeaderChecksum(header, encoded.bytes.data(), encoded.count) != checksum) return Corrupt(report);
    readPosition_ = position;
    held_ = held;

    auto packet = std::make_unique<ReceivedPacket>();
    packet->type = header >> 4;
    packet->duplicate = header & 0x08;
    packet->qos = (header >> 1) & 0x03;
    packet->length = static_cast<uint32_t>(length);
    packet->body.assign(packet->length + 1, 0);
    if (packet->length == 0) return packet;
    FillBody(*packet);
    if (packet->received == packet->length) return packet;
    ReportPartial(*packet, report);
    // FillBody has emptied the ring by now, as the body still lacks bytes, so the next chunk has
    // the full capacity available.
    pending_ = std::move(packet);
    return nullptr;
}

void FrameReader::Reset() {
    readPosition_ = 0;
    writePosition_ = 0;
    held_ = 0;
    pending_.reset();
}

}  // namespace Vexaro
