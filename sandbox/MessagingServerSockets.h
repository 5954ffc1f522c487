#pragma once

#include <cstddef>
#include <string>

// Small blocking-socket helpers of the messaging stand-ins.
namespace sandbox::imsocket {

// A listening TCP socket on host:port (0 = a free port); -1 on failure. boundPort gets the port.
int listenOn(const std::string& host, int port, int& boundPort);
// Waits at most milliseconds for the descriptor to become readable: 1 readable, 0 not yet,
// -1 failed.
int waitReadable(int fd, int milliseconds);
// recv without sleeping, tried again for up to micros (real time) while nothing has arrived,
// with a yield of the processor between tries: recv's result, or -1 with errno EAGAIN when
// nothing came in that time. gaveAway tells whether a yield gave the processor to another
// thread for a while (a tenth of micros).
long receiveWithin(int fd, char* buffer, size_t size, int micros, bool& gaveAway);
// Writes everything; false when the peer is gone.
bool writeAll(int fd, const std::string& bytes);
void closeFd(int& fd);

}  // namespace sandbox::imsocket
