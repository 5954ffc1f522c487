#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kits/VoiceCodec.h"

namespace kits {

// How the receiving side of a call evens out the network.
struct JitterPolicy {
    // Frames held before playout starts, and again after the buffer ran dry: the delay that
    // absorbs the network's jitter.
    size_t targetFrames = 3;
    // Frames the decoder makes up when nothing has arrived, before playout falls silent and
    // waits for the target again.
    size_t maxConcealed = 3;
    // Packets further ahead of playout than this are dropped; decoded frames beyond it too
    // (the oldest first), so that a sender's clock running fast cannot fill memory.
    size_t capacity = 50;
};

// What became of a packet put into the buffer.
enum class JitterPut { Queued, Late, Duplicate, TooFar };

// The jitter buffer of a call's receiving channel: the receive thread puts packets in by
// sequence number and, once playout has started, decodes them in sequence order as soon as
// they follow on (before that, an earlier packet arriving later may still open the stream); the playout
// thread takes one frame each 20 ms: the next decoded one, one the decoder conceals when the
// next is missing (later ones are here, or the gap is short), or silence while the buffer
// fills. Thread-safe: one lock guards the buffer and its decoder.
class JitterBuffer {
  public:
    explicit JitterBuffer(JitterPolicy policy = {});

    JitterPut put(uint16_t sequence, std::string_view packet);
    [[nodiscard]] std::vector<int16_t> next();
    // Empties the buffer and starts the decoder afresh; the next packet starts a new stream.
    void reset();

    struct Counters {
        size_t queued = 0, late = 0, duplicate = 0, tooFar = 0;
        size_t played = 0, concealed = 0, silent = 0;
    };
    [[nodiscard]] Counters counters() const;
    // Frames decoded and waiting, and packets waiting for a missing one before them.
    [[nodiscard]] size_t buffered() const;

  private:
    void decodeWhatFollows();        // mutex_ held
    std::vector<int16_t> conceal();  // mutex_ held

    const JitterPolicy policy_;
    mutable std::mutex mutex_;
    // All guarded by mutex_. Sequence numbers are extended past 16 bits from the first packet.
    VoiceDecoder decoder_;
    bool streaming_ = false;  // a first packet set the sequence
    bool primed_ = false;     // playout is taking frames
    int64_t nextToDecode_ = 0;
    std::deque<std::vector<int16_t>> decoded_;
    std::map<int64_t, std::string> waiting_;
    size_t concealedRun_ = 0;
    Counters counters_;
};

}  // namespace kits
