/*
 * Checks which host strings make a valid address, and that host and port sit in the socket
 * structure in network byte order.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include "im/engine/Ipv4Address.h"

namespace {

TEST(Ipv4Address, OnlyDottedAddressesAreValid) {
    struct Case {
        const char* host;
        bool valid;
    };
    const Case cases[] = {{"127.0.0.1", true},  {"10.1.2.3", true}, {"", false},
                          {"localhost", false}, {"1.2.3", false},   {"256.1.1.1", false}};
    for (const Case& c : cases) EXPECT_EQ(Vexaro::Ipv4Address(c.host, 80).IsValid(), c.valid) << c.host;
}

TEST(Ipv4Address, KeepsThePortInNetworkOrder) {
    const Vexaro::Ipv4Address address("127.0.0.1", 8080);
    EXPECT_EQ(address.Port(), 8080);
    // 16 is the size of a sockaddr_in.
    EXPECT_EQ(address.Length(), 16u);
    const auto* raw = reinterpret_cast<const sockaddr_in*>(address.Address());
    EXPECT_EQ(raw->sin_port, htons(8080));
    EXPECT_EQ(raw->sin_addr.s_addr, htonl(INADDR_LOOPBACK));
    // The constructor without a host gives a valid address too, and port 0 is accepted.
    const Vexaro::Ipv4Address any(0);
    EXPECT_TRUE(any.IsValid());
    EXPECT_EQ(any.Port(), 0);
}

}  // namespace
