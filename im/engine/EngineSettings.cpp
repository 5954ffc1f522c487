/*
 * Holds the process-wide body mask in one atomic word, loaded from the settings on first use or
 * replaced by the setter. Readers test the loaded flag and then take the word without locking,
 * while the lock orders the first load, the setter and the reset. The word is stored before the
 * flag is released, so a reader that sees the flag also sees the word. A reset clears only the
 * flag, which makes the next read load the setting again.
 */
#include "im/engine/EngineSettings.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/base/Reset.h"
#include "platform/base/Settings.h"

namespace Vexaro {

namespace {

struct BodyMaskState {
    std::mutex lock;
    // The mask packed into one word so that the per-packet read needs no lock.
    std::atomic<uint64_t> mask{0};
    std::atomic<bool> maskLoaded{false};
};

uint64_t Pack(const EngineSettings::BodyMask& mask) {
    uint64_t word = 0;
    // The first mask byte ends up in the top 8 bits: bytes 01, 02 to 08 give 0x0102030405060708.
    for (const uint8_t byte : mask) word = (word << 8) | byte;
    return word;
}

EngineSettings::BodyMask Unpack(uint64_t word) {
    EngineSettings::BodyMask mask{};
    // Runs from the last byte to the first because the low end of the word holds the last one;
    // this undoes Pack exactly.
    for (int i = 7; i >= 0; --i) {
        mask[static_cast<size_t>(i)] = static_cast<uint8_t>(word & 0xFF);
        word >>= 8;
    }
    return mask;
}

std::string HexText(const EngineSettings::BodyMask& mask) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (const uint8_t byte : mask) {
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 0x0F]);
    }
    return text;
}

EngineSettings::BodyMask LoadConfiguredMask() {
    const std::string text = base::Settings::string(std::string(EngineSettings::kBodyMaskKey),
                                                    HexText(EngineSettings::kDefaultBodyMask));
    if (const auto mask = EngineSettings::ParseBodyMask(text)) return *mask;
    fprintf(stderr, "vexaro: setting %s is not 16 hexadecimal digits; using the default mask\n",
            std::string(EngineSettings::kBodyMaskKey).c_str());
    return EngineSettings::kDefaultBodyMask;
}

BodyMaskState& bodyMaskState() {
    // Never deleted, so threads still running during exit can use it. The static initialiser runs
    // once, so the reset hook is registered once too.
    static BodyMaskState* const instance = [] {
        auto* created = new BodyMaskState;
        base::registerReset([created] {
            std::lock_guard<std::mutex> guard(created->lock);
            created->maskLoaded.store(false);
        });
        return created;
    }();
    return *instance;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

EngineSettings::BodyMask EngineSettings::GetBodyMask() {
    BodyMaskState& s = bodyMaskState();
    if (!s.maskLoaded.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> guard(s.lock);
        // Checked again under the lock, since another thread may have loaded or set the mask
        // during the wait, and loading now would overwrite a mask just set.
        if (!s.maskLoaded.load(std::memory_order_relaxed)) {
            s.mask.store(Pack(LoadConfiguredMask()), std::memory_order_relaxed);
            s.maskLoaded.store(true, std::memory_order_release);
        }
    }
    return Unpack(s.mask.load(std::memory_order_relaxed));
}

void EngineSettings::SetBodyMask(const BodyMask& mask) {
    BodyMaskState& s = bodyMaskState();
    std::lock_guard<std::mutex> guard(s.lock);
    s.mask.store(Pack(mask), std::memory_order_relaxed);
    // Marks the mask as loaded so that a later first read does not replace it with the configured
    // one.
    s.maskLoaded.store(true, std::memory_order_release);
}

std::optional<EngineSettings::BodyMask> EngineSettings::ParseBodyMask(std::string_view hex) {
    if (hex.size() != 16) return std::nullopt;
    BodyMask mask{};
    for (size_t i = 0; i < mask.size(); ++i) {
        const int high = HexValue(hex[2 * i]);
        const int low = HexValue(hex[2 * i + 1]);
        // HexValue gives -1 for a character that is no digit, so this must precede the sum. "5A"
        // gives 5 * 16 + 10 = 90.
        if (high < 0 || low < 0) return std::nullopt;
        mask[i] = static_cast<uint8_t>(high * 16 + low);
    }
    return mask;
}

}  // namespace Vexaro
