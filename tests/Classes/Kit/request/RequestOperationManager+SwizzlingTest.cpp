/*
 * Drives backend calls through the HTTP client to a test server with the request hook installed.
 * Parameters travel as enciphered headers, and the hook rewrites "userId" to an id, a bar and
 * fresh hexadecimal digits before the request leaves. The fixture sends one call and waits for its
 * completion; the tests then compare what the server recorded, and what Des makes of the answer,
 * with the conventions. The stored account is state shared between tests, so a test whose result
 * depends on it saves or removes it before calling.
 */
#include "Classes/Kit/request/RequestOperationManager+Swizzling.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include <nlohmann/json.hpp>

#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQServiceURL.h"
#include "Classes/Kit/request/NSString+Des.h"
#include "platform/base/RunLoop.h"
#include "platform/net/HttpClient.h"
#include "sandbox/BackendCipher.h"
#include "tests/support/BackendTestServer.h"
#include "tests/support/WaitLimits.h"

namespace {

using kqx::testing::kCrossThreadLimit;

using nlohmann::json;

// Headers every HTTP request carries that are not parameters of the convention.
const std::set<std::string> kTransportHeaders = {
    "host",       "accept",          "content-length", "content-type", "user-agent", "expect",
    "connection", "accept-encoding", "remote_addr",    "remote_port",  "local_addr", "local_port"};

// The header names in the set above are lower case, while names on the wire may use any case. The
// cast to unsigned char is needed because std::tolower is undefined for negative values.
std::string lower(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// One backend call the way every screen makes it; returns once its completion has run.
struct CallOutcome {
    // The success block fills this and the failure block fills error, so a test tells the outcome
    // by which of the two is set.
    std::optional<net::HttpResponse> response;
    std::optional<net::HttpError> error;
    bool completedOnMainThread = false;
};

class BackendCallTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // This runs before each test, so installing again must not stack: the patterns below allow
        // one bar and one run of digits after the id, and a second rewrite would break them.
        installRequestHook();
        ASSERT_GT(server_.port(), 0);
    }

    // A header value of nullopt stands for a field the caller does not supply, which leaves the
    // hook to choose the id. Passing parts, even an empty list, selects the multipart call.
    CallOutcome post(const std::string& action,
                     const std::vector<std::pair<std::string, std::optional<std::string>>>& headers,
                     std::optional<std::vector<net::FilePart>> parts = std::nullopt) {
        auto manager = net::RequestManager::manager();
        for (const auto& [field, value] : headers) manager->setValue(value, field);
        CallOutcome outcome;
        bool done = false;
        auto success = [&](const net::HttpResponse& response) {
            outcome.response = response;
            outcome.completedOnMainThread = base::RunLoop::isMainThread();
            done = true;
        };
        auto failure = [&](const net::HttpError& error) {
            outcome.error = error;
            outcome.completedOnMainThread = base::RunLoop::isMainThread();
            done = true;
        };
        const std::string url = KQServiceURL(KQCenterServiceURL(), "MemberContacts", action);
        if (parts) {
            manager->POSTMultipart(url, std::move(*parts), success, failure);
        } else {
            manager->POST(url, success, failure);
        }
        // If neither block runs within the limit, the test is marked as failed but goes on, and
        // the outcome comes back with both response and error empty. That is why callers assert on
        // the one they need before reading it.
        EXPECT_TRUE(kqx::testing::waitFor([&] { return done; }, kCrossThreadLimit));
        return outcome;
    }

    // The password is kept enciphered and the id in plain text, so tests send passwd as it stands
    // but encipher UserId first.
    static KQAccount storedAccount() {
        KQAccount account;
        account.UserId = "123456";
        account.UserType = "0";
        account.passwd = Des::encryp("abc123");
        return account;
    }

    kqx::testing::BackendTestServer server_;
};

TEST_F(BackendCallTest, SignedInCallCarriesOnlyCipheredHeadersAndAFreshRequestIdEveryTime) {
    const KQAccount account = storedAccount();
    KQAccountTool::saveAccount(account);
    server_->handle("MemberContacts", "GetInfo", [](const sandbox::BackendRequest&) {
        return json{{"status", "1"}};
    });

    std::set<std::string> seenUserIds;
    // The same account and headers are sent three times, so any difference in "userId" comes from
    // the hook. Three distinct values in the set show that the digits are drawn anew for each
    // request.
    for (int call = 0; call < 3; ++call) {
        auto outcome = post("GetInfo", {{"userId", Des::encryp(account.UserId)},
                                        {"userPwd", account.passwd},
                                        {"PageIndex", Des::encryp("1")}});
        ASSERT_TRUE(outcome.response.has_value());
        const auto request = server_->lastRequest("GetInfo");
        ASSERT_TRUE(request.has_value());
        EXPECT_TRUE(request->body.empty());
        EXPECT_TRUE(request->unreadable.empty());
        // rawHeaders holds what travelled and values holds the deciphered text. Apart from the
        // transport headers, a header must have a deciphered value that differs from its raw one;
        // a parameter sent unenciphered fails here.
        for (const auto& [name, value] : request->rawHeaders) {
            if (kTransportHeaders.count(lower(name))) continue;
            EXPECT_TRUE(request->values.count(name)) << name;
            EXPECT_NE(value, request->values.at(name)) << name << " travelled in the clear";
        }
        EXPECT_EQ(request->values.at("userPwd"), "abc123");
        EXPECT_EQ(request->values.at("PageIndex"), "1");
        EXPECT_TRUE(std::regex_match(request->values.at("userId"), std::regex("123456\\|[0-9A-F]{32}")))
            << request->values.at("userId");
        // The server takes the part before the bar as the user, so the changing digits do not
        // affect who is calling.
        EXPECT_EQ(request->userId, "123456");
        seenUserIds.insert(request->values.at("userId"));
    }
    EXPECT_EQ(seenUserIds.size(), 3u);
}

TEST_F(BackendCallTest, RequestIdShapes) {
    server_->handle("MemberContacts", "Any", [](const sandbox::BackendRequest&) {
        return json{{"status", "1"}};
    });
    struct Case {
        const char* name;
        bool signedIn;
        std::optional<std::string> userIdHeader;
        const char* pattern;
    };
    // A readable header wins over the stored id, as a login needs, and a missing one falls back to
    // the stored id. One that does not decipher gets a random id even while signed in, with no
    // fallback to the account. Random ids split 32 digits as 8 and 24 round the bar, which keeps
    // the shape of id, bar, digits.
    const Case cases[] = {
        {"signed out, no header", false, std::nullopt, "[0-9A-F]{8}\\|[0-9A-F]{24}"},
        {"signed out, empty header", false, std::string(), "[0-9A-F]{8}\\|[0-9A-F]{24}"},
        {"signed in, no header: the stored id", true, std::nullopt, "123456\\|[0-9A-F]{32}"},
        {"login: the typed name", true, Des::encryp("jade@shop"), "jade@shop\\|[0-9A-F]{32}"},
        {"header that does not decipher", true, std::string("garbage"), "[0-9A-F]{8}\\|[0-9A-F]{24}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.signedIn) {
            KQAccountTool::saveAccount(storedAccount());
        } else {
            // The account saved by an earlier case or test would otherwise still be there, and the
            // call would count as signed in.
            KQAccountTool::removeAccount();
        }
        auto outcome = post("Any", {{"userId", c.userIdHeader}});
        ASSERT_TRUE(outcome.response.has_value());
        const auto request = server_->lastRequest("Any");
        ASSERT_TRUE(request.has_value());
        EXPECT_TRUE(std::regex_match(request->values.at("userId"), std::regex(c.pattern)))
            << request->values.at("userId");
    }
}

TEST_F(BackendCallTest, MultipartPostsGetARequestIdToo) {
    KQAccountTool::saveAccount(storedAccount());
    server_->handle("MemberContacts", "Upload", [](const sandbox::BackendRequest&) {
        return json{{"status", "1"}};
    });
    // No "userId" is supplied, so the id must come from the stored account, on a send path
    // separate from POST. The file's length is given as 3 because its last byte is NUL, which
    // would end a C string early.
    auto outcome =
        post("Upload", {{"userPwd", Des::encryp("abc123")}},
             std::vector<net::FilePart>{{"file", "a.jpg", "image/jpeg", std::string("\xff\xd8\x00", 3)}});
    ASSERT_TRUE(outcome.response.has_value());
    const auto request = server_->lastRequest("Upload");
    ASSERT_TRUE(request.has_value());
    ASSERT_EQ(request->files.size(), 1u);
    EXPECT_TRUE(std::regex_match(request->values.at("userId"), std::regex("123456\\|[0-9A-F]{32}")));
}

TEST_F(BackendCallTest, AnswersDecodeAsTheBackendWroteThem) {
    server_->handle("MemberContacts", "Answer", [](const sandbox::BackendRequest&) {
        return json{{"status", "1"},
                    {"message", "first$@$second"},
                    {"userInfo", json::array({json{{"quote", "say $Q$hi$Q$"},
                                                   {"path", "C:\\jobs"},
                                                   {"lines", "a\nb"},
                                                   {"tab", "a\tb"},
                                                   {"count", 3}}})}};
    });
    auto outcome = post("Answer", {});
    ASSERT_TRUE(outcome.response.has_value());
    EXPECT_TRUE(outcome.completedOnMainThread);
    auto answer = Des::dealWithData(outcome.response->body);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ((*answer)["status"], "1");
    EXPECT_EQ((*answer)["message"], "first\nsecond");
    const auto& record = (*answer)["userInfo"].back();
    // "$Q$" does not say which side of the text it stands on, so the closing quote also comes back
    // as a left mark.
    EXPECT_EQ(record["quote"], "say \u201Chi\u201C");
    EXPECT_EQ(record["path"], "C:\uFF3Cjobs");
    // Only a "$@$" in the deciphered text can give this result: a raw line feed would have become
    // a blank, and the JSON escape \n would have become a full-width backslash and an n.
    EXPECT_EQ(record["lines"], "a\nb");
    EXPECT_EQ(record["tab"], "a\tb");
    EXPECT_EQ(record["count"], 3);
}

TEST_F(BackendCallTest, RawLineBreaksBetweenTokensAndFaultyBodies) {
    const sandbox::BackendCipher cipher("quorvale");
    struct Case {
        const char* name;
        std::string body;
        bool decodes;
    };
    // These bodies arrive with a successful HTTP status, so the success block runs even for
    // garbage. Whether an answer is usable is known only after dealWithData.
    const Case cases[] = {
        {"raw LF between tokens", cipher.encipher("{\"status\":\n\"1\",\r\n\"userInfo\":[]}"), true},
        {"plain JSON", R"({"status":"1"})", false},
        {"garbage", "\x01\x02garbage==", false},
        {"empty", "", false},
        {"enciphered non-JSON", cipher.encipher("<html>busy</html>"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The body is sent exactly as given, without the server's own enciphering. It is copied
        // into the handler so that the handler does not depend on the loop's case.
        server_->handleRaw("MemberContacts", "Raw", [body = c.body](const sandbox::BackendRequest&) {
            sandbox::RawAnswer answer;
            answer.body = body;
            return answer;
        });
        auto outcome = post("Raw", {});
        ASSERT_TRUE(outcome.response.has_value());
        auto answer = Des::dealWithData(outcome.response->body);
        EXPECT_EQ(answer.has_value(), c.decodes);
        if (c.decodes) EXPECT_EQ((*answer)["status"], "1");
    }
}

TEST_F(BackendCallTest, StatusesOutside2xxGoToTheFailureBlockOnTheMainThread) {
    // 301 is in the list because a redirect must also reach the failure block with its own status.
    for (int status : {301, 404, 500, 503}) {
        server_->handleRaw("MemberContacts", "Fault", [status](const sandbox::BackendRequest&) {
            sandbox::RawAnswer answer;
            answer.status = status;
            answer.body = "busy";
            return answer;
        });
        auto outcome = post("Fault", {});
        EXPECT_FALSE(outcome.response.has_value()) << status;
        ASSERT_TRUE(outcome.error.has_value()) << status;
        EXPECT_EQ(outcome.error->statusCode, status);
        EXPECT_TRUE(outcome.completedOnMainThread);
    }
}

TEST_F(BackendCallTest, AUsersTextGoesOutAndComesBackByTheConventions) {
    // The backend stores what it receives and sends it back in a later answer.
    server_->handle("MemberContacts", "Echo", [](const sandbox::BackendRequest& request) {
        return json{{"status", "1"},
                    {"userInfo", json::array({json{{"Signature", request.value("Signature")}}})}};
    });
    // The round trip is not lossless. CR LF and LF both go out as "$@$" and return as LF, straight
    // quotes return as left quotation marks, and backslashes travel unchanged but return
    // full-width.
    const std::string typed = "line one\r\nline \"two\"\nC:\\jobs\\ring";
    auto outcome = post("Echo", {{"Signature", Des::encryp(typed)}});
    ASSERT_TRUE(outcome.response.has_value());
    EXPECT_EQ(server_->lastRequest("Echo")->values.at("Signature"),
              "line one$@$line $Q$two$Q$$@$C:\\jobs\\ring");
    auto answer = Des::dealWithData(outcome.response->body);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ((*answer)["userInfo"][0]["Signature"],
              "line one\nline \u201Ctwo\u201C\nC:\uFF3Cjobs\uFF3Cring");
}

TEST_F(BackendCallTest, HookRewritesAManagerDirectly) {
    auto manager = net::RequestManager::manager();
    manager->setValue(Des::encryp("42"), "userId");
    // Calling the hook directly shows its effect without a request: the header is replaced on the
    // manager itself, so it can be read back. "42", the bar and 32 digits make the 35 bytes
    // counted below.
    Swizzling::hook(*manager);
    const auto first = manager->valueForHTTPHeaderField("userId");
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(std::regex_match(Des::decryp(*first), std::regex("42\\|[0-9A-F]{32}")));
    EXPECT_EQ(first->size(), 56u);  // 35 bytes fill 5 blocks: 40 bytes, 56 Base64 characters
}

}  // namespace
