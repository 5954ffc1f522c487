#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

#include "sandbox/BackendServer.h"
#include "sandbox/DemoBackend.h"
#include "tests/sandbox/ClientCodec.h"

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

    // A signed-in call as the app makes it to "/<root>/api/<path>": every value in request form,
    // the user id with a request id, the password as the account stores it. nullptr when no
    // answer came or it did not decode.
    nlohmann::json post(const std::string& root, const std::string& path, const std::string& userId,
                        const std::string& password,
                        const std::vector<std::pair<std::string, std::string>>& values) {
        httplib::Headers headers = {{"userId", requestForm(userId + "|6F1C0A2B9D3E4F5061728394A5B6C7D8")},
                                    {"userPwd", requestForm(password)}};
        for (const auto& [name, value] : values) headers.emplace(name, requestForm(value));
        httplib::Client client("127.0.0.1", port_);
        auto result = client.Post("/" + root + "/api/" + path, headers, "", "text/plain");
        if (!result) return nullptr;
        return dealWithData(result->body).value_or(nullptr);
    }

    BackendServer server_{BackendServer::Options{}};
    int port_ = -1;
};

}  // namespace sandbox::testing
