/*
 * Gathers the completion and progress callbacks of one image request into plain fields, which a
 * test can check once done() holds.
 */
#pragma once

#include <cstdint>
#include <optional>

#include "platform/base/RunLoop.h"
#include "platform/net/ImageFetcher.h"

namespace nettest {

// What the blocks of one image fetch or load saw. Main thread.
struct ImageOutcome {
    int calls = 0;
    bool onMain = true;
    std::optional<net::ImageLoadError> error;
    net::ImageCacheType cacheType = net::ImageCacheType::None;
    int progressCalls = 0;
    int64_t received = 0;
    int64_t expected = 0;

    void record(const std::optional<net::ImageLoadError>& e, net::ImageCacheType t) {
        ++calls;
        // One call off the main thread leaves this false for good, whatever thread later calls
        // come on.
        onMain = onMain && base::RunLoop::isMainThread();
        error = e;
        cacheType = t;
    }
    // The block holds this object's address, so the outcome must stay in place while progress can
    // still arrive.
    net::ImageProgress progress() {
        return [this](int64_t r, int64_t e) {
            ++progressCalls;
            received = r;
            expected = e;
        };
    }
    [[nodiscard]] bool done() const { return calls > 0; }
};

}  // namespace nettest
