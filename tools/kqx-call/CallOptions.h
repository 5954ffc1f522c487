#pragma once

#include <optional>
#include <string>

namespace kqxcall {

struct CallOptions {
    std::string token;
    std::string appKey;
    std::string navigationUrl;
    std::string callee;  // --call: the user to call; empty when serving
    bool serve = false;
    // Incoming calls: answered this many seconds after their screen shows; none: rejected.
    std::optional<double> answerAfter;
    // Seconds on the talking screen before hanging up; none: the other side ends.
    std::optional<double> hangUpAfter;
    std::string sayFile;    // the microphone's WAVE file (16 kHz mono)
    std::string heardFile;  // the speaker's kept frames: a WAVE file, and beside it FILE.times
    int localPort = 0;      // the call's local port; 0: drawn by the screens
};

}  // namespace kqxcall
