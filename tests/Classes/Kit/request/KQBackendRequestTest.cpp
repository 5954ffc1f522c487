#include "Classes/Kit/request/KQBackendRequest.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/request/NSString+Des.h"
#include "tests/support/BackendTestServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitLimits.h"

namespace {

using kqx::testing::kCrossThreadLimit;
using kqx::testing::waitFor;

class KQBackendRequestTest : public ::testing::Test {
  protected:
    void SetUp() override {
        backend->handle("TestContacts", "Echo", [](const sandbox::BackendRequest& request) {
            return sandbox::envelope("1", "", nlohmann::json::array({{{"text", request.valueOr("text")}}}));
        });
    }

    // Posts and runs the main loop until the answer or the failure is in.
    struct Result {
        std::optional<nlohmann::json> envelope;
        bool failed = false;
    };
    Result post(KQService service, const std::string& action, const KQBackendRequest::Headers& headers) {
        auto result = std::make_shared<Result>();
        KQBackendRequest::post(
            service, "TestContacts", action, headers,
            [result](const nlohmann::json& envelope) { result->envelope = envelope; },
            [result] { result->failed = true; });
        EXPECT_TRUE(waitFor([&] { return result->envelope || result->failed; }, kCrossThreadLimit));
        return *result;
    }

    static std::optional<std::string> rawHeader(const sandbox::BackendRequest& request,
                                                const std::string& name) {
        for (const auto& [field, value] : request.rawHeaders) {
            if (field == name) return value;
        }
        return std::nullopt;
    }

    kqx::testing::BackendTestServer backend;
};

TEST_F(KQBackendRequestTest, EachServiceIsCalledAtItsOwnRoot) {
    const struct {
        const char* name;
        KQService service;
        sandbox::Service reached;
    } cases[] = {
        {"centre", KQService::Center, sandbox::Service::Center},
        {"community", KQService::Community, sandbox::Service::Community},
        {"home", KQService::Home, sandbox::Service::Home},
        {"contacts", KQService::Contacts, sandbox::Service::Contacts},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = post(c.service, "Echo", {{"text", Des::encryp(c.name)}});
        ASSERT_TRUE(result.envelope);
        EXPECT_EQ(KQBackendRequest::status(*result.envelope), "1");
        EXPECT_EQ(KQBackendRequest::text(KQBackendRequest::lastUserInfo(*result.envelope), "text"), c.name);
        auto request = backend->lastRequest("Echo");
        ASSERT_TRUE(request);
        EXPECT_EQ(request->service, c.reached);
        EXPECT_EQ(request->controller, "TestContacts");
    }
}

TEST_F(KQBackendRequestTest, AnAbsentValueLeavesItsHeaderOutAndAnEmptyOneIsSentCiphered) {
    const auto result = post(KQService::Center, "Echo",
                             {{"absent", std::nullopt},
                              {"empty", Des::encryp("")},
                              {"unknown", KQBackendRequest::requestForm(std::nullopt)},
                              {"text", KQBackendRequest::requestForm(std::string("x"))}});
    ASSERT_TRUE(result.envelope);
    auto request = backend->lastRequest("Echo");
    ASSERT_TRUE(request);
    EXPECT_EQ(rawHeader(*request, "absent"), std::nullopt);
    EXPECT_EQ(rawHeader(*request, "unknown"), std::nullopt);
    EXPECT_EQ(rawHeader(*request, "empty"), Des::encryp(""));
    EXPECT_EQ(request->value("empty"), "");
    EXPECT_EQ(request->value("text"), "x");
}

TEST_F(KQBackendRequestTest, TheAccountHeadersCarryTheStoredIdAndPasswordOrNothing) {
    KQAccount account;
    account.UserId = "238514";
    account.passwd = Des::encryp("demo123");
    const KQBackendRequest::Headers signedIn = KQBackendRequest::accountHeaders(&account);
    EXPECT_EQ(signedIn, (KQBackendRequest::Headers{{"userId", Des::encryp("238514")},
                                                   {"userPwd", Des::encryp("demo123")}}));
    EXPECT_EQ(KQBackendRequest::accountHeaders(&account, "LoginPwd").back(),
              (std::pair<std::string, std::optional<std::string>>{"LoginPwd", Des::encryp("demo123")}));
    EXPECT_EQ(KQBackendRequest::accountHeaders(nullptr),
              (KQBackendRequest::Headers{{"userId", std::nullopt}, {"userPwd", std::nullopt}}));
}

TEST_F(KQBackendRequestTest, AnAnswerThatDoesNotDecodeArrivesEmptyAndABadStatusFails) {
    backend->handleRaw("TestContacts", "Plain", [](const sandbox::BackendRequest&) {
        return sandbox::RawAnswer{200, R"({"status": "1"})"};
    });
    backend->handleRaw("TestContacts", "Broken", [](const sandbox::BackendRequest&) {
        return sandbox::RawAnswer{500, "down"};
    });
    const auto plain = post(KQService::Home, "Plain", {});
    ASSERT_TRUE(plain.envelope);
    EXPECT_EQ(*plain.envelope, nlohmann::json::object());
    EXPECT_EQ(KQBackendRequest::status(*plain.envelope), "");

    const auto broken = post(KQService::Home, "Broken", {});
    EXPECT_TRUE(broken.failed);
    EXPECT_FALSE(broken.envelope);
}

}  // namespace
