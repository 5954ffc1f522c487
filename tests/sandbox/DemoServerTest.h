#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "sandbox/BackendServer.h"
#include "sandbox/DemoBackend.h"
#include "sandbox/DemoData.h"
#include "tests/sandbox/ClientCodec.h"
#include "tests/sandbox/LoopbackClient.h"
#include "tests/support/TestEnvironment.h"

namespace sandbox::testing {

// The demo backend with the project's own demo data, served on a free loopback port.
class DemoServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        DemoBackend demo(kqx::testing::demoDataFolder());
        std::string error;
        ASSERT_TRUE(demo.load(&error)) << error;
        prepare(demo);
        demo.install(server_);
        port_ = server_.start();
        ASSERT_GT(port_, 0);
    }

    // Called once the data is loaded, before the actions are installed (to set a clock, say).
    virtual void prepare(DemoBackend&) {}

    // A signed-in call as the app makes it: the user id with a request id and the password, in
    // request form, beside the action's headers as given; null when no answer decodes.
    nlohmann::json signedInCall(const std::string& root, const std::string& action,
                                const httplib::Headers& values = {}, const std::string& userId = "238514",
                                const std::string& password = "demo123") {
        httplib::Headers headers = {{"userId", requestForm(userId + "|6F1C0A2B9D3E4F5061728394A5B6C7D8")},
                                    {"userPwd", requestForm(password)}};
        headers.insert(values.begin(), values.end());
        auto client = sandbox::testing::loopbackClient(port_);
        auto result = client.Post("/" + root + "/api/" + action, headers, "", "text/plain");
        if (!result) return nullptr;
        return dealWithData(result->body).value_or(nullptr);
    }

    // GET of an address the backend gave; the body when it answered 200.
    std::optional<std::string> served(const std::string& address) {
        const std::string prefix = "http://127.0.0.1:" + std::to_string(port_);
        if (address.rfind(prefix, 0) != 0) return std::nullopt;
        auto client = sandbox::testing::loopbackClient(port_);
        auto result = client.Get(address.substr(prefix.size()));
        if (!result || result->status != 200) return std::nullopt;
        return result->body;
    }

    // The ids of the open positions of positions.json, of one company or of all: what seekers
    // discover.
    static std::set<std::string> openPositionIds(const std::string& companyId = "") {
        std::ifstream in(kqx::testing::demoDataFolder() + "/positions.json");
        const auto file = nlohmann::json::parse(in);
        std::set<std::string> ids;
        for (const auto& position : file["positions"]) {
            if (!companyId.empty() && position["CompanyId"] != companyId) continue;
            if (positionOpen(position)) ids.insert(position["ID"].get<std::string>());
        }
        return ids;
    }

    BackendServer server_{BackendServer::Options{}};
    int port_ = -1;
};

}  // namespace sandbox::testing
