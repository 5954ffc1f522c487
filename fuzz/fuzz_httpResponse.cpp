// Feeds the download answer parser arbitrary answers in arbitrary pieces, sometimes after
// resumed bytes: the first bytes of the input choose the resumed count and the piece sizes,
// the rest is the answer. Whatever arrives, nothing is written past the body and a refused
// answer takes nothing more, and the body buffer never runs ahead of the bytes that came.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "im/engine/CHttpResponse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kControlBytes = 9;
    if (size < kControlBytes) return 0;
    const std::string resumed(data[0] % 8 == 0 ? data[0] / 8u : 0u, 'r');
    const uint8_t* pieces = data + 1;
    const uint8_t* answer = data + kControlBytes;
    size_t remaining = size - kControlBytes;

    Vexaro::CHttpResponse response(resumed);
    size_t turn = 0;
    bool refused = false;
    while (remaining > 0) {
        const uint8_t choice = pieces[turn++ % (kControlBytes - 1)];
        size_t piece = choice < 200 ? choice + 1u : (choice - 199u) * 300u;
        if (piece > remaining) piece = remaining;
        const bool taken = response.Feed(answer, piece);
        if (refused && taken) abort();  // a refused answer stays refused
        refused = refused || !taken;
        answer += piece;
        remaining -= piece;
    }
    if (response.HeaderComplete() && response.Accepted() && response.Total() >= 0 &&
        response.BodyBytes() > response.Total() && response.Total() != 0)
        abort();
    if (response.BodyComplete() && static_cast<int64_t>(response.Body().size()) < response.BodyBytes())
        abort();
    // The buffer follows the bytes that arrived, never the size the answer announced.
    const size_t arrived = static_cast<size_t>(response.BodyBytes());
    if (response.Body().capacity() > std::max(2 * (arrived + 1), Vexaro::CHttpResponse::kFirstBodyBytes))
        abort();
    (void)response.Header("Content-Length");
    (void)response.Reason();
    return 0;
}
