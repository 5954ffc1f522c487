#pragma once

#include <cstdint>
#include <string>

#include <netinet/in.h>
#include <sys/socket.h>

namespace Vexaro {

// An IPv4 socket address from dotted text; host names are not resolved.
class Ipv4Address {
  public:
    // Valid when the host is a dotted IPv4 address.
    Ipv4Address(const std::string& host, int port);
    // The any-address with a port; always valid.
    explicit Ipv4Address(int port);

    [[nodiscard]] const sockaddr* Address() const { return reinterpret_cast<const sockaddr*>(&address_); }
    [[nodiscard]] socklen_t Length() const { return sizeof address_; }
    [[nodiscard]] int Port() const { return ntohs(address_.sin_port); }
    [[nodiscard]] int Family() const { return AF_INET; }
    [[nodiscard]] bool IsValid() const { return valid_; }

  private:
    sockaddr_in address_{};
    bool valid_ = false;
};

}  // namespace Vexaro
