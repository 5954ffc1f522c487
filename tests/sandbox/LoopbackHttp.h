#pragma once

#include <string>

namespace sandbox::loopback {

// Sends the request bytes to 127.0.0.1:port and reads the answer until the server closes;
// empty when nothing listens.
std::string exchange(int port, const std::string& request);

}  // namespace sandbox::loopback
