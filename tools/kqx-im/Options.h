#pragma once

#include <string>

namespace kqxim {

// What to send once connected: the text to one conversation, repeat times.
struct Outgoing {
    std::string to;
    std::string text;
    int conversationType = 1;
    int repeat = 1;
    bool once = false;  // stop when every send has reported (with resend: has been sent)
};

struct Options {
    std::string token;
    std::string appKey;
    std::string navigationUrl;
    Outgoing outgoing;
    bool facade = false;  // through the client library's facade instead of the bare engine
    bool resend = false;  // facade: a failed send is deleted and sent again, as the chat screen does
    bool dump = false;    // facade: before leaving, print the stored messages of the conversation
    // facade: shares the own live location with this conversation (type outgoing.conversationType)
    std::string shareLocationWith;
};

}  // namespace kqxim
