#include "tests/support/BackendTestServer.h"

#include <nlohmann/json.hpp>

#include <string>

namespace kqx::testing {

BackendTestServer::BackendTestServer() : server_(sandbox::BackendServer::Options{}), port_(server_.start()) {
    EXPECT_GT(port_, 0) << "the loopback backend did not start";
    settings_.emplace(nlohmann::json{
        {"backend.centerRoot", server_.root(sandbox::Service::Center)},
        {"backend.communityRoot", server_.root(sandbox::Service::Community)},
        {"backend.homeRoot", server_.root(sandbox::Service::Home)},
        {"backend.contactsRoot", server_.root(sandbox::Service::Contacts)},
        // The demo's sites are this server's too: nothing a test opens reaches another sandbox.
        {"net.exampleHostsRoot", "http://127.0.0.1:" + std::to_string(port_) + "/sites"},
    });
}

// The roots go before the server, so that nothing is sent to a port that is closing.
BackendTestServer::~BackendTestServer() {
    settings_.reset();
    server_.stop();
}

}  // namespace kqx::testing
