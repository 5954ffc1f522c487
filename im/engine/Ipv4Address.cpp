/*
 * Fills a sockaddr_in in network byte order, from dotted text or for every local interface, and
 * keeps whether the text parsed.
 */
#include "im/engine/Ipv4Address.h"

#include <arpa/inet.h>

namespace Vexaro {

Ipv4Address::Ipv4Address(const std::string& host, int port) {
    address_.sin_family = AF_INET;
    address_.sin_port = htons(static_cast<uint16_t>(port));
    // inet_pton returns 1 for dotted text alone, so "localhost" is invalid.
    valid_ = !host.empty() && inet_pton(AF_INET, host.c_str(), &address_.sin_addr) == 1;
}

Ipv4Address::Ipv4Address(int port) {
    address_.sin_family = AF_INET;
    address_.sin_port = htons(static_cast<uint16_t>(port));
    address_.sin_addr.s_addr = htonl(INADDR_ANY);
    valid_ = true;
}

}  // namespace Vexaro
