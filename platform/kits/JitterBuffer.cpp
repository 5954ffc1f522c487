/*
 * Turns packets that arrive unevenly into one frame per call of next(). put() maps each 16-bit
 * sequence number onto a 64-bit line and either decodes the packet or parks it in waiting_ until
 * the gap before it closes. next() takes from decoded_ and falls back to concealment, then
 * silence. Both threads share nextToDecode_, the number the decoder expects next, so both paths
 * hold the mutex.
 */
#include "platform/kits/JitterBuffer.h"

namespace kits {

JitterBuffer::JitterBuffer(JitterPolicy policy) : policy_(policy) {}

JitterPut JitterBuffer::put(uint16_t sequence, std::string_view packet) {
    std::lock_guard lock(mutex_);
    if (!streaming_) {
        streaming_ = true;
        nextToDecode_ = sequence;
    }
    // The signed 16-bit difference picks the nearest extended number, which carries the sequence
    // over its wrap: with 65535 expected, sequence 2 gives offset 3 and so 65538. An offset below
    // zero means an earlier packet.
    const auto offset =
        static_cast<int16_t>(static_cast<uint16_t>(sequence - static_cast<uint16_t>(nextToDecode_)));
    const int64_t extended = nextToDecode_ + offset;
    if (extended < nextToDecode_) {
        // Until playout starts, an earlier packet that came later still starts the stream.
        if (primed_ || extended + static_cast<int64_t>(policy_.capacity) <= nextToDecode_) {
            ++counters_.late;
            return JitterPut::Late;
        }
        nextToDecode_ = extended;
    }
    if (extended >= nextToDecode_ + static_cast<int64_t>(policy_.capacity)) {
        ++counters_.tooFar;
        return JitterPut::TooFar;
    }
    // The usual case, a packet that follows on while playing, is decoded at once.
    if (primed_ && extended == nextToDecode_ && waiting_.empty()) {
        ++counters_.queued;
        decoded_.push_back(decoder_.decode(packet));
        ++nextToDecode_;
        while (decoded_.size() > policy_.capacity) decoded_.pop_front();
        return JitterPut::Queued;
    }
    // emplace leaves a packet that is already parked untouched, so the first copy wins.
    if (!waiting_.emplace(extended, std::string(packet)).second) {
        ++counters_.duplicate;
        return JitterPut::Duplicate;
    }
    ++counters_.queued;
    if (primed_) decodeWhatFollows();
    return JitterPut::Queued;
}

// Moves the unbroken run at the front of waiting_ into decoded_ and stops at the first gap. With 7
// expected and 7, 8 and 10 parked, it decodes 7 and 8 and leaves 10.
void JitterBuffer::decodeWhatFollows() {
    for (auto it = waiting_.begin(); it != waiting_.end() && it->first == nextToDecode_;
         it = waiting_.erase(it)) {
        decoded_.push_back(decoder_.decode(it->second));
        ++nextToDecode_;
    }
    while (decoded_.size() > policy_.capacity) decoded_.pop_front();
}

std::vector<int16_t> JitterBuffer::conceal() {
    ++counters_.concealed;
    // The missing number is given up for good: if its packet still comes, put() answers Late. The
    // empty packet must reach the decoder before the parked ones, so that frames are made in
    // sequence order.
    ++nextToDecode_;
    std::vector<int16_t> frame = decoder_.decode({});
    decodeWhatFollows();
    return frame;
}

std::vector<int16_t> JitterBuffer::next() {
    std::lock_guard lock(mutex_);
    if (!primed_) {
        if (decoded_.size() + waiting_.size() < policy_.targetFrames) {
            ++counters_.silent;
            return std::vector<int16_t>(kVoiceCodecFrameSamples, 0);
        }
        primed_ = true;
        decodeWhatFollows();
    }
    if (!decoded_.empty()) {
        std::vector<int16_t> frame = std::move(decoded_.front());
        decoded_.pop_front();
        concealedRun_ = 0;
        ++counters_.played;
        return frame;
    }
    // The next packet is missing while later ones are here: it is lost or late.
    if (!waiting_.empty()) return conceal();
    // With maxConcealed at 3, three calls in a row with nothing buffered are concealed and the
    // fourth returns silence.
    if (concealedRun_ < policy_.maxConcealed) {
        ++concealedRun_;
        return conceal();
    }
    // A longer gap: silence, and the next packet to come starts the stream afresh.
    primed_ = false;
    // The next packet then sets nextToDecode_ itself, whatever its number, and targetFrames must
    // be reached again before playout.
    streaming_ = false;
    concealedRun_ = 0;
    ++counters_.silent;
    return std::vector<int16_t>(kVoiceCodecFrameSamples, 0);
}

void JitterBuffer::reset() {
    std::lock_guard lock(mutex_);
    decoder_.reset();
    streaming_ = primed_ = false;
    decoded_.clear();
    waiting_.clear();
    concealedRun_ = 0;
    counters_ = {};
}

JitterBuffer::Counters JitterBuffer::counters() const {
    std::lock_guard lock(mutex_);
    return counters_;
}

size_t JitterBuffer::buffered() const {
    std::lock_guard lock(mutex_);
    return decoded_.size() + waiting_.size();
}

}  // namespace kits
