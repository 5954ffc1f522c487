// Arbitrary bytes as the navigation server's answer, and as a cached navigation document:
// nothing may crash, and only a 200 answer gives a document, never longer than the answer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "im/engine/Navigation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    const Vexaro::NavigationAnswer answer = Vexaro::ParseNavigationAnswer(text);
    if (answer.status != 200 && !answer.body.empty()) std::abort();
    if (answer.body.size() > text.size()) std::abort();
    std::string host;
    int port = 0;
    if (Vexaro::ParseServerInfo(answer.body, host, port) == 0 && answer.body.empty()) std::abort();

    // A cached answer is the document alone.
    (void)Vexaro::ParseServerInfo(text, host, port);
    (void)Vexaro::ExtractTagText(text, "<code>", "</code>");
    return 0;
}
