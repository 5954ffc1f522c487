#pragma once

#include <httplib.h>

#include <chrono>
#include <string>

#include "tests/support/WaitLimits.h"

namespace sandbox::testing {

// A client of a server started by the test on this machine. It waits for an answer as long as
// any test waits for a peer, not the HTTP library's five seconds, which a loaded machine exceeds.
inline httplib::Client loopbackClient(int port, const std::string& host = "127.0.0.1") {
    httplib::Client client(host, port);
    const auto limit = std::chrono::seconds(static_cast<long>(kqx::testing::kCrossThreadLimit));
    client.set_connection_timeout(limit);
    client.set_read_timeout(limit);
    client.set_write_timeout(limit);
    return client;
}

}  // namespace sandbox::testing
