#pragma once

#include <string>

// Small blocking-socket helpers of the messaging stand-ins.
namespace sandbox::imsocket {

// A listening TCP socket on host:port (0 = a free port); -1 on failure. boundPort gets the port.
int listenOn(const std::string& host, int port, int& boundPort);
// Waits at most milliseconds for the descriptor to become readable: 1 readable, 0 not yet,
// -1 failed.
int waitReadable(int fd, int milliseconds);
// Writes everything; false when the peer is gone.
bool writeAll(int fd, const std::string& bytes);
void closeFd(int& fd);

}  // namespace sandbox::imsocket
