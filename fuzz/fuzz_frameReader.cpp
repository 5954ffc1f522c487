// Feeds the frame reader arbitrary bytes in arbitrary chunk sizes: the first bytes of the
// input choose the chunk sizes, the rest is the stream.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "im/engine/BodyReader.h"
#include "im/engine/FrameReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kSizeBytes = 8;
    if (size < kSizeBytes) return 0;
    const uint8_t* sizes = data;
    const uint8_t* stream = data + kSizeBytes;
    size_t remaining = size - kSizeBytes;

    Vexaro::FrameReader reader;
    size_t turn = 0;
    while (remaining > 0) {
        // Chunk sizes from 1 up to the largest single receive.
        const uint8_t choice = sizes[turn++ % kSizeBytes];
        size_t chunk = choice < 200 ? choice + 1u : (choice - 199u) * 400u;
        if (chunk > Vexaro::FrameReader::kChunkSize) chunk = Vexaro::FrameReader::kChunkSize;
        if (chunk > remaining) chunk = remaining;
        if (!reader.Write(stream, chunk)) abort();  // drained after every chunk, so it always fits
        stream += chunk;
        remaining -= chunk;
        for (;;) {
            Vexaro::FrameReport report;
            std::unique_ptr<Vexaro::ReceivedPacket> packet = reader.NextPacket(report);
            if (report.corrupt) reader.Reset();
            if (!packet) break;
            if (packet->received != packet->length || packet->body.size() != packet->length + 1u) abort();
            Vexaro::BodyReader body(packet->body.data(), packet->length);
            (void)body.ReadU16();
            (void)body.ReadString();
            (void)body.ReadU32();
            body.Skip(3);
            (void)body.Take(body.Remaining() + 1);
        }
    }
    return 0;
}
