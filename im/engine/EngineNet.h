#pragma once

#include <string>

// Blocking TCP connections with send and receive time-outs, as the navigation request and
// the media transfers make them: a silent server can hold their thread only that long.
namespace Vexaro {

// Why a connection could not be made.
enum class ConnectFailure { None, Resolve, Socket, Connect };

// The first address of host:port (IPv4 or IPv6) that connects; -1 when none does, with the
// failing step and the system's text of it.
int ConnectFirstAddress(const std::string& host, int port, double timeoutSeconds, ConnectFailure& failure,
                        std::string& error);

// The first IPv4 address of the host in dotted form; empty, with the resolver's text in
// error (when given), when it does not resolve.
std::string ResolveIpv4(const std::string& host, std::string* error = nullptr);

// A connection to a dotted IPv4 address; -1 when the address is not one (Resolve) or the
// connection cannot be made.
int ConnectIpv4(const std::string& address, int port, double timeoutSeconds, ConnectFailure& failure,
                std::string& error);

}  // namespace Vexaro
