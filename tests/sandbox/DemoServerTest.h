#pragma once

#include <gtest/gtest.h>

#include <string>

#include "sandbox/BackendServer.h"
#include "sandbox/DemoBackend.h"

namespace sandbox::testing {

// The demo backend with the project's own demo data, served on a free loopback port.
class DemoServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        DemoBackend demo(KQX_SANDBOX_DATA_DIR);
        std::string error;
        ASSERT_TRUE(demo.load(&error)) << error;
        prepare(demo);
        demo.install(server_);
        port_ = server_.start();
        ASSERT_GT(port_, 0);
    }

    // Called once the data is loaded, before the actions are installed (to set a clock, say).
    virtual void prepare(DemoBackend&) {}

    BackendServer server_{BackendServer::Options{}};
    int port_ = -1;
};

}  // namespace sandbox::testing
