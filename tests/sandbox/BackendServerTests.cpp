/*
 * Tests the backend server over loopback HTTP. Parameters travel as enciphered request headers,
 * handlers registered under a controller and an action build the answers, and the client side
 * decodes these as the app would. The fixture starts a server on a free port with one simple
 * handler, and many tests then look at what the server recorded rather than at its answer. Tests
 * without the fixture need options of their own or control starting and stopping themselves. Where
 * answers are held or delayed, a test first waits until the server has the request, then releases
 * or stops, and joins its threads last.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "sandbox/BackendServer.h"
#include "tests/sandbox/ClientCodec.h"
#include "tests/sandbox/LoopbackClient.h"
#include "tests/support/TestEnvironment.h"

namespace sandbox {
namespace {

using sandbox::testing::dealWithData;
using sandbox::testing::requestForm;

class BackendServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        port_ = server_.start();
        ASSERT_GT(port_, 0);
        // Handlers can be registered while the server is running, and the tests below rely on
        // that. This one answers success without looking at the request, which is enough where the
        // recorded request is what matters.
        server_.handle("Echo", "Values", [](const BackendRequest&) { return envelope("1"); });
    }

    httplib::Result post(const std::string& path, const httplib::Headers& headers = {}) {
        auto client = sandbox::testing::loopbackClient(port_);
        // The body stays empty, as the parameters travel in the headers.
        return client.Post(path.c_str(), headers, "", "text/plain");
    }

    // POSTs and decodes the answer as the app would.
    nlohmann::json call(const std::string& path, const httplib::Headers& headers = {}) {
        auto result = post(path, headers);
        // A failed request, a status other than 200 and an undecodable body all end as a JSON
        // null. Indexing that null by name gives null again, so a caller's comparison fails
        // instead of throwing.
        if (!result || result->status != 200) return nullptr;
        auto decoded = dealWithData(result->body);
        return decoded ? *decoded : nlohmann::json();
    }

    BackendServer server_{BackendServer::Options{}};
    int port_ = -1;
};

TEST_F(BackendServerTest, HeaderValuesAreDeciphered) {
    const httplib::Headers headers = {
        {"PageIndex", requestForm("2")},
        {"PostName", requestForm("黄金首饰设计")},
        {"Blank", requestForm("")},
        {"Content", requestForm("a\r\nb\"c\\d")},
        {"Garbage", "%%not*base64%%"},
        {"WrongBlocks", "QUJDRA=="},
        {"Percent", "78shDIm1pHw%3D"},  // no percent-decoding: the app never escapes a header
        {"Empty", ""},
    };
    ASSERT_EQ(call("/center/api/Echo/Values", headers)["status"], "1");

    auto request = server_.lastRequest("Values");
    ASSERT_TRUE(request);
    // A header that cannot be deciphered is still listed, with an empty value. Content shows that
    // the marks for line breaks and quotes are left as they arrive: the sender turned CR LF into
    // $@$ and the quote into $Q$, and the server does not turn them back.
    const std::map<std::string, std::string> expected = {
        {"PageIndex", "2"}, {"PostName", "黄金首饰设计"}, {"Blank", ""}, {"Content", "a$@$b$Q$c\\d"},
        {"Garbage", ""},    {"WrongBlocks", ""},          {"Empty", ""}, {"Percent", ""},
    };
    EXPECT_EQ(request->values, expected);
    auto unreadable = request->unreadable;
    // Sorted so that the check does not depend on the order in which the headers were read.
    std::sort(unreadable.begin(), unreadable.end());
    EXPECT_EQ(unreadable, (std::vector<std::string>{"Garbage", "Percent", "WrongBlocks"}));
    // Although values holds an empty text for Garbage, valueOr() falls back and value() throws,
    // just as for a header that was not sent. A header sent empty is a real value and is returned
    // as such.
    EXPECT_EQ(request->valueOr("Garbage", "fallback"), "fallback");
    EXPECT_THROW(static_cast<void>(request->value("Garbage")), MissingValue);
    EXPECT_THROW(static_cast<void>(request->value("Absent")), MissingValue);
    EXPECT_EQ(request->value("Empty"), "");

    // Standard headers are kept raw but are no parameters.
    EXPECT_FALSE(request->has("Host"));
    EXPECT_FALSE(request->has("Content-Type"));
    bool sawHost = false;
    for (const auto& [name, value] : request->rawHeaders) {
        sawHost = sawHost || name == "Host";
        // The client sent no such header; httplib can add an entry of this name itself, and it
        // must not show up among the headers recorded as sent.
        EXPECT_NE(name, "REMOTE_ADDR");
        if (name == "PageIndex") EXPECT_EQ(value, requestForm("2"));
        if (name == "Percent") EXPECT_EQ(value, "78shDIm1pHw%3D");
    }
    EXPECT_TRUE(sawHost);
}

TEST_F(BackendServerTest, UserIdSplitsAtTheFirstBar) {
    struct Case {
        std::string sent, userId, nonce;
    };
    // Only the first bar separates: the rest is the nonce whatever its length, and further bars
    // stay in it, so "13800138000|A|B" gives the nonce "A|B". Without a bar the whole text is the
    // user id and the nonce is empty.
    const Case cases[] = {
        {"238514|0123456789ABCDEF0123456789ABCDEF", "238514", "0123456789ABCDEF0123456789ABCDEF"},
        {"0123ABCD|456789ABCDEF0123456789AB", "0123ABCD", "456789ABCDEF0123456789AB"},
        {"13800138000|A|B", "13800138000", "A|B"},
        {"noBar", "noBar", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(call("/center/api/Echo/Values", {{"userId", requestForm(c.sent)}})["status"], "1");
        // Read after the answer has arrived, so the request of this round is already recorded and
        // is the newest one for the action.
        auto request = server_.lastRequest("Values");
        ASSERT_TRUE(request);
        EXPECT_EQ(request->userId, c.userId) << c.sent;
        EXPECT_EQ(request->requestNonce, c.nonce) << c.sent;
    }
}

TEST_F(BackendServerTest, HandlerAnswerDecodesTheAppsWay) {
    server_.handle("HomeContacts", "Sample", [](const BackendRequest&) {
        // The texts cover the characters that do not pass unchanged, while the tab, the numbers,
        // the flag and the null show what does.
        nlohmann::json record = {
            {"Title", "第一行\n第二行\r\n第三行"},
            {"Quote", "他说\"好\""},
            {"Path", "C:\\demo"},
            {"Tabbed", "a\tb"},
            {"Literal", "x$@$y$Q$z"},
            {"Count", 42},
            {"Ratio", 0.5},
            {"Flag", true},
            {"Nothing", nullptr},
            {"Nested", {{"List", {"一", "二\n三"}}}},
        };
        auto answer = envelope("1", "", nlohmann::json::array({record}));
        // Members added beside the envelope's own reach the client at the top level of the answer.
        answer["Count"] = "17";
        answer["timeFlag"] = "2026-12-13 10:00:00";
        return answer;
    });
    auto answer = call("/home/api/HomeContacts/Sample");
    ASSERT_TRUE(answer.is_object()) << answer;
    EXPECT_EQ(answer["status"], "1");
    EXPECT_EQ(answer["Count"], "17");
    EXPECT_EQ(answer["timeFlag"], "2026-12-13 10:00:00");
    const auto& record = answer["userInfo"].back();
    // Both kinds of line break arrive as a plain \n, so the client cannot tell which one the
    // handler used.
    EXPECT_EQ(record["Title"], "第一行\n第二行\n第三行");
    // Either straight quote arrives as the same curly one, U+201C, whether it opened or closed the
    // phrase.
    EXPECT_EQ(record["Quote"], "他说\u201C好\u201C");
    // A backslash arrives as its full-width form, U+FF3C, so a handler's text does not come back
    // exactly as written.
    EXPECT_EQ(record["Path"], "C:\uFF3Cdemo");
    EXPECT_EQ(record["Tabbed"], "a\tb");
    // Text that happens to contain the marks is read as if they had been put there for the
    // transport: $@$ becomes a line break and $Q$ a quote.
    EXPECT_EQ(record["Literal"], "x\ny\u201Cz");
    EXPECT_EQ(record["Count"], 42);
    EXPECT_EQ(record["Ratio"], 0.5);
    EXPECT_EQ(record["Flag"], true);
    EXPECT_TRUE(record["Nothing"].is_null());
    // The replacement reaches texts nested in objects and arrays too.
    EXPECT_EQ(record["Nested"]["List"], nlohmann::json({"一", "二\n三"}));

    // The body itself is Base64 of whole cipher blocks, without line breaks.
    auto raw = post("/home/api/HomeContacts/Sample");
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->body.find('\n'), std::string::npos);
    // Padded Base64 has a length divisible by four, and with the check above this shows one
    // unbroken run of text.
    EXPECT_EQ(raw->body.size() % 4, 0u);
}

TEST_F(BackendServerTest, ControlCharactersAndBrokenUtf8NeverBreakTheAnswer) {
    server_.handle("HomeContacts", "Odd", [](const BackendRequest&) {
        // The text is split into several literals because a hex escape takes every hex digit that
        // follows: "\x01b" would be read as one escape instead of a control character and a
        // letter.
        return envelope("1",
                        std::string("a\x01"
                                    "b\x7F"
                                    "c\xC2\x85"
                                    "d"),
                        nlohmann::json::array({{{"Bytes", std::string("ok\xFF\xFEok")}}}));
    });
    auto answer = call("/home/api/HomeContacts/Odd");
    ASSERT_TRUE(answer.is_object());
    // Each control character becomes one blank. U+0085 takes two bytes in UTF-8 but is one
    // character, so it gives one blank as well.
    EXPECT_EQ(answer["message"], "a b c d");
    // Every byte that is not valid UTF-8 gets a replacement character of its own, so two bad bytes
    // give two of them.
    EXPECT_EQ(answer["userInfo"][0]["Bytes"], "ok\uFFFD\uFFFDok");
}

TEST_F(BackendServerTest, UnknownActionAnswersStatusZero) {
    // An unknown action under a known service is still an HTTP 200 with a readable envelope, as
    // call() would give null otherwise. A path outside the services, below, is a plain 404.
    auto answer = call("/center/api/NoSuchContacts/Nothing");
    EXPECT_EQ(answer["status"], "0");
    EXPECT_EQ(answer["message"], "unknown action");
    EXPECT_TRUE(answer["userInfo"].is_array());

    auto notAService = post("/elsewhere/api/Echo/Values");
    ASSERT_TRUE(notAService);
    EXPECT_EQ(notAService->status, 404);
}

TEST_F(BackendServerTest, FailingHandlersAnswerAnErrorAndTheServerCarriesOn) {
    server_.handle("X", "Throws", [](const BackendRequest&) -> nlohmann::json {
        // The text of the exception must not reach the client: the expected message for this
        // action is the general "server error".
        throw std::runtime_error("secret detail");
    });
    // Throws something that is not derived from std::exception, which a handler for that type
    // alone would let through.
    server_.handle("X", "ThrowsInt", [](const BackendRequest&) -> nlohmann::json { throw 7; });
    server_.handle("X", "NeedsValue",
                   [](const BackendRequest& request) { return envelope("1", request.value("PageIndex")); });
    server_.handleRaw("X", "RawThrows",
                      [](const BackendRequest&) -> RawAnswer { throw std::logic_error("raw"); });

    struct Case {
        std::string action;
        httplib::Headers headers;
        std::string message;
    };
    const Case cases[] = {
        {"Throws", {}, "server error"},
        {"ThrowsInt", {}, "server error"},
        {"RawThrows", {}, "server error"},
        {"NeedsValue", {}, "missing value PageIndex"},
        {"NeedsValue", {{"PageIndex", "garbage!"}}, "missing value PageIndex"},
    };
    for (const auto& c : cases) {
        auto answer = call("/center/api/X/" + c.action, c.headers);
        EXPECT_EQ(answer["status"], "0") << c.action;
        EXPECT_EQ(answer["message"], c.message) << c.action;
    }
    // The handler that has just failed twice answers normally once its value is readable, so a
    // failure leaves nothing behind.
    EXPECT_EQ(call("/center/api/X/NeedsValue", {{"PageIndex", requestForm("3")}})["message"], "3");
}

TEST_F(BackendServerTest, RawHandlersScriptFaults) {
    // A raw answer's body goes out as the handler wrote it, without enciphering. Plain JSON is
    // therefore as undecodable for the client as random bytes, although both arrive with status
    // 200.
    server_.handleRaw("X", "Fault", [](const BackendRequest& request) {
        const std::string kind = request.valueOr("Kind");
        RawAnswer answer;
        if (kind == "500") answer.status = 500;
        if (kind == "plain") answer.body = R"({"status":"1"})";
        if (kind == "garbage") answer.body = "\x01\x02garbage";
        return answer;
    });
    struct Case {
        std::string kind;
        int status;
    };
    for (const auto& c : {Case{"500", 500}, Case{"plain", 200}, Case{"garbage", 200}}) {
        auto result = post("/center/api/X/Fault", {{"Kind", requestForm(c.kind)}});
        ASSERT_TRUE(result) << c.kind;
        EXPECT_EQ(result->status, c.status) << c.kind;
        // None of the three may decode, so a client has to treat each as a failed answer whatever
        // its HTTP status says.
        EXPECT_EQ(dealWithData(result->body), std::nullopt) << c.kind;
    }

    // handle() after handleRaw() takes the action back.
    server_.handle("X", "Fault", [](const BackendRequest&) { return envelope("1"); });
    EXPECT_EQ(call("/center/api/X/Fault")["status"], "1");
}

TEST_F(BackendServerTest, StopEndsADelayedAnswerAtOnce) {
    server_.handleRaw("X", "Slow", [](const BackendRequest&) {
        RawAnswer answer;
        // Far longer than the limit checked below, so the test passes only if stop() cuts the
        // delay short.
        answer.delay = std::chrono::minutes(5);
        return answer;
    });
    std::atomic<bool> returned = false;
    std::thread caller([&] {
        static_cast<void>(post("/center/api/X/Slow"));
        returned = true;
    });
    // The request is recorded before its delay is over. Waiting for the record makes sure that
    // stop() meets an answer in progress and not a server that has yet to see the request.
    ASSERT_TRUE(kqx::testing::waitFor([&] { return server_.lastRequest("Slow").has_value(); }));
    const auto before = std::chrono::steady_clock::now();
    server_.stop();
    // Generous for a slow machine, yet a tenth of the delay.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(30));
    // The caller has to come back from post() before the flag is checked, whether or not it
    // received an answer.
    caller.join();
    EXPECT_TRUE(returned);
}

TEST_F(BackendServerTest, HeldAnswersWaitUntilReleasedWhileOthersFlow) {
    server_.handle("Echo", "Named", [](const BackendRequest& request) {
        return envelope("1", request.valueOr("Name"));
    });
    // The rule is asked with the deciphered request, so one action can be held for some parameters
    // and answered for others.
    server_.holdAnswers([](const BackendRequest& request) { return request.valueOr("Name") == "A"; });
    std::atomic<bool> answeredA = false;
    // A plain string is enough: the thread writes it and the test reads it after the join. The
    // flag is atomic because it is read while the thread is still running.
    std::string messageA;
    std::thread callerA([&] {
        messageA = call("/center/api/Echo/Named", {{"Name", requestForm("A")}}).value("message", "");
        answeredA = true;
    });
    // Without this wait the request for B could be answered before A had even arrived, and the
    // test would show nothing about passing a held answer.
    ASSERT_TRUE(kqx::testing::waitFor([&] { return server_.heldCount() == 1; }));
    // Another request passes the held one.
    EXPECT_EQ(call("/center/api/Echo/Named", {{"Name", requestForm("B")}})["message"], "B");
    EXPECT_FALSE(answeredA);

    server_.releaseHeld();
    // The join returns once A has its answer, so the message can be compared without another wait.
    callerA.join();
    EXPECT_EQ(messageA, "A");
    EXPECT_EQ(server_.heldCount(), 0u);
    // Nothing is held after a release.
    EXPECT_EQ(call("/center/api/Echo/Named", {{"Name", requestForm("A")}})["message"], "A");
}

TEST_F(BackendServerTest, StopSendsHeldAnswers) {
    // Holds whatever arrives, so stop() is the one thing in this test that can let the answer go.
    server_.holdAnswers([](const BackendRequest&) { return true; });
    std::thread caller([&] { static_cast<void>(post("/center/api/Echo/Values")); });
    ASSERT_TRUE(kqx::testing::waitFor([&] { return server_.heldCount() == 1; }));
    // The caller is still waiting in post() for the held answer and the join below waits for the
    // caller, so stop() has to send what it holds.
    server_.stop();
    caller.join();
    EXPECT_EQ(server_.heldCount(), 0u);
}

TEST(BackendServerStart, StopDoesNotWaitForIdleKeptAliveConnections) {
    BackendServer::Options options;
    // An hour: a stop that waited for the idle connection would outlast any loaded machine's
    // bound below by far.
    options.keepAliveSeconds = 3600;
    BackendServer server(options);
    const int port = server.start();
    ASSERT_GT(port, 0);
    server.handle("Echo", "Values", [](const BackendRequest&) { return envelope("1"); });
    auto client = sandbox::testing::loopbackClient(port);
    // The client outlives stop(), so its connection is still open and idle when the server goes
    // down.
    client.set_keep_alive(true);
    for (int i = 0; i < 3; ++i) {
        auto result = client.Post("/center/api/Echo/Values", {{"PageIndex", requestForm(std::to_string(i))}},
                                  "", "text/plain");
        ASSERT_TRUE(result);
        // value_or(nullptr) turns an undecodable answer into a JSON null, so the check fails
        // cleanly where reading an empty optional would not.
        EXPECT_EQ(dealWithData(result->body).value_or(nullptr)["status"], "1");
        EXPECT_EQ(server.lastRequest("Values")->valueOr("PageIndex"), std::to_string(i));
    }
    const auto before = std::chrono::steady_clock::now();
    server.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(60));
}

// Sends raw bytes on a fresh connection and returns whatever comes back before the server closes.
std::string rawExchange(int port, const std::string& bytes) {
    const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (::connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        // MSG_NOSIGNAL because the server may refuse and close before it has read everything; the
        // send then fails instead of ending the test process with SIGPIPE. The result is ignored
        // for the same reason.
        static_cast<void>(::send(sock, bytes.data(), bytes.size(), MSG_NOSIGNAL));
        ::shutdown(sock, SHUT_WR);
        // The sending side is closed by now, so a request that promised more body than it sent
        // meets the end of the data. The limit of ten seconds for each read keeps the loop from
        // waiting forever on a silent server.
        timeval timeout{10, 0};
        ::setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        char buffer[4096];
        ssize_t n;
        while ((n = ::recv(sock, buffer, sizeof buffer, 0)) > 0)
            answer.append(buffer, static_cast<size_t>(n));
    }
    ::close(sock);
    return answer;
}

TEST_F(BackendServerTest, MalformedRequestsAreRefusedAndServingGoesOn) {
    // One row promises ten body bytes and sends five. The row that starts with a zero byte passes
    // its length, 7, because the text would otherwise end at that byte.
    const std::string bytes[] = {
        "garbage\r\n\r\n",
        "POST /center/api/Echo/Values HTTP/1.1\r\nno colon here\r\n\r\n",
        "POST /center/api/Echo/Values HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n",
        "POST /center/api/Echo/Values HTTP/1.1\r\n" + std::string(20000, 'A') + ": x\r\n\r\n",
        "POST /center/api/Echo/Values HTTP/1.1\r\nContent-Length: 10\r\n\r\nshort",
        std::string("\0\xFF\xFE\r\n\r\n", 7),
        "",
    };
    // The answers are not looked at, since the server may also just close. That it survived shows
    // in the well-formed requests below.
    for (const auto& request : bytes) static_cast<void>(rawExchange(port_, request));

    // Heads as HTTP clients write them: an empty header value (kept as ""), a POST without
    // any body length (an empty body).
    struct Case {
        const char* name;
        std::string head;
    };
    const std::string userId = "userId: " + requestForm("561207|ABC");
    const Case cases[] = {
        {"empty value", "POST /center/api/Echo/Values HTTP/1.1\r\nHost: x\r\nemail:\r\n" + userId +
                            "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"},
        {"no body length", "POST /center/api/Echo/Values HTTP/1.1\r\nHost: x\r\nemail: \r\n" + userId +
                               "\r\nConnection: close\r\n\r\n"},
    };
    for (const auto& c : cases) {
        // Cleared so that the request read below can only be the one from this round.
        server_.clearRequests();
        const std::string answer = rawExchange(port_, c.head);
        EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << c.name << ": " << answer;
        auto request = server_.lastRequest("Values");
        ASSERT_TRUE(request) << c.name;
        EXPECT_EQ(request->values.at("email"), "") << c.name;
        EXPECT_EQ(request->userId, "561207") << c.name;
        // The raw headers must show what the client really sent: one Content-Length where the head
        // has it and none where it does not, even if the server works out a length for itself.
        const bool sentLength = c.head.find("Content-Length") != std::string::npos;
        EXPECT_EQ(std::count_if(request->rawHeaders.begin(), request->rawHeaders.end(),
                                [](const auto& header) { return header.first == "Content-Length"; }),
                  sentLength ? 1 : 0)
            << c.name;
    }
}

TEST_F(BackendServerTest, RecordsEveryRequestWithItsService) {
    server_.clearRequests();
    ASSERT_EQ(call("/center/api/Echo/Values")["status"], "1");
    ASSERT_EQ(call("/community/api/Echo/Values")["status"], "1");
    // No handler is registered for this action, but the request is recorded like the others.
    ASSERT_EQ(call("/home/api/Echo/Other")["status"], "0");
    auto client = sandbox::testing::loopbackClient(port_);
    // A GET reaches the same handler as a POST. Handlers are found by controller and action
    // without the service, so one registration answers under /center, /community and /contacts.
    auto viaGet = client.Get("/contacts/api/Echo/Values", {{"Kind", requestForm("get")}});
    ASSERT_TRUE(viaGet);
    EXPECT_EQ(dealWithData(viaGet->body).value_or(nullptr)["status"], "1");

    const auto requests = server_.requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].service, Service::Center);
    EXPECT_EQ(requests[1].service, Service::Community);
    EXPECT_EQ(requests[2].service, Service::Home);
    EXPECT_EQ(requests[2].action, "Other");
    EXPECT_EQ(requests[3].service, Service::Contacts);
    EXPECT_EQ(requests[3].method, "GET");
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].controller, "Echo");

    // The newest request for the action counts, whichever service it came through.
    EXPECT_EQ(server_.lastRequest("Values")->service, Service::Contacts);
    EXPECT_FALSE(server_.lastRequest("Never"));
    server_.clearRequests();
    EXPECT_TRUE(server_.requests().empty());
}

TEST_F(BackendServerTest, KeepsRequestsFromManyThreads) {
    server_.clearRequests();
    std::vector<std::thread> threads;
    std::atomic<int> answered = 0;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 5; ++i) {
                // A client of its own for every request, so the server sees many short connections
                // at once and not six long ones.
                auto client = sandbox::testing::loopbackClient(port_);
                auto result =
                    client.Post("/center/api/Echo/Values",
                                {{"PageIndex", requestForm(std::to_string(t * 10 + i))}}, "", "text/plain");
                if (result && result->status == 200) ++answered;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(answered, 30);
    std::set<std::string> seen;
    for (const auto& request : server_.requests()) seen.insert(request.valueOr("PageIndex"));
    // The set drops duplicates, so 30 different values mean that no request was lost or mixed up
    // with another: 6 threads times 5 requests.
    EXPECT_EQ(seen.size(), 30u);
}

TEST_F(BackendServerTest, KeepsMultipartUploads) {
    auto client = sandbox::testing::loopbackClient(port_);
    // The length is passed because the bytes contain zeros; without it the text would end after
    // the first four.
    const std::string jpeg("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11);
    httplib::MultipartFormDataItems items = {{"file", jpeg, "head.jpg", "image/jpeg"}};
    // The userId header is enciphered as in any other request, while the file's bytes travel as
    // they are.
    auto result = client.Post("/center/api/Echo/Values", {{"userId", requestForm("238514|ABC")}}, items);
    ASSERT_TRUE(result);
    EXPECT_EQ(dealWithData(result->body).value_or(nullptr)["status"], "1");
    auto request = server_.lastRequest("Values");
    ASSERT_TRUE(request);
    ASSERT_EQ(request->files.size(), 1u);
    EXPECT_EQ(request->files[0].name, "file");
    EXPECT_EQ(request->files[0].filename, "head.jpg");
    EXPECT_EQ(request->files[0].contentType, "image/jpeg");
    EXPECT_EQ(request->files[0].content, jpeg);
    EXPECT_EQ(request->userId, "238514");
}

TEST_F(BackendServerTest, RootsNameTheFourServices) {
    const std::string base = "http://127.0.0.1:" + std::to_string(port_);
    // A root ends without a slash and without the /api part, which the caller adds.
    EXPECT_EQ(server_.root(Service::Center), base + "/center");
    EXPECT_EQ(server_.root(Service::Community), base + "/community");
    EXPECT_EQ(server_.root(Service::Home), base + "/home");
    EXPECT_EQ(server_.root(Service::Contacts), base + "/contacts");
    EXPECT_EQ(server_.port(), port_);
}

TEST(BackendServerStart, RefusesATakenPortAndAShortKey) {
    BackendServer first(BackendServer::Options{});
    const int port = first.start();
    ASSERT_GT(port, 0);
    // The first server is still running and holds the port, which is what makes this start fail.
    BackendServer second(BackendServer::Options{"quorvale", "127.0.0.1", port});
    EXPECT_EQ(second.start(), -1);
    BackendServer shortKey(BackendServer::Options{"short", "127.0.0.1", 0});
    // With fewer than eight key bytes the cipher could only produce empty texts, so the server
    // reports failure at the start instead of sending empty answers.
    EXPECT_EQ(shortKey.start(), -1);
}

TEST(BackendServerStart, KeepsOnlyTheNewestRequests) {
    BackendServer::Options options;
    options.maxRecordedRequests = 3;
    BackendServer server(options);
    const int port = server.start();
    ASSERT_GT(port, 0);
    auto client = sandbox::testing::loopbackClient(port);
    // No handler is registered here, since unknown actions are recorded too. Of the requests 0 to
    // 4, a limit of three drops 0 and 1 and keeps the others, oldest first.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(
            client.Post("/center/api/X/Y", {{"N", requestForm(std::to_string(i))}}, "", "text/plain"));
    }
    std::vector<std::string> kept;
    for (const auto& request : server.requests()) kept.push_back(request.valueOr("N"));
    EXPECT_EQ(kept, (std::vector<std::string>{"2", "3", "4"}));
}

// Clients that keep their answered connections open (as the app's HTTP engine does, with
// more connections than the server has workers) never keep a new connection waiting.
TEST(BackendServerStart, AnsweredConnectionsGiveTheirWorkersUpToWaitingOnes) {
    BackendServer::Options options;
    // Far longer than the test waits: only giving way lets the last client in.
    options.keepAliveSeconds = 3600;
    BackendServer server(options);
    const int port = server.start();
    ASSERT_GT(port, 0);
    server.handle("Echo", "Values",
                  [](const BackendRequest& request) { return envelope("1", request.valueOr("N")); });
    auto ask = [](httplib::Client& client, const std::string& n) {
        auto result = client.Post("/center/api/Echo/Values", {{"N", requestForm(n)}}, "", "text/plain");
        // A failed request, a bad status and an undecodable body all end as an empty text, which
        // none of the checks expects.
        auto decoded = result && result->status == 200 ? dealWithData(result->body) : std::nullopt;
        return decoded ? decoded->value("message", "") : std::string();
    };
    // Every worker holds an answered connection kept open for its next request.
    std::vector<httplib::Client> kept;
    for (std::size_t i = 0; i < BackendServer::kWorkers; ++i) {
        // Growing the vector moves the clients, and a moved client takes its open connection
        // along.
        kept.push_back(sandbox::testing::loopbackClient(port));
        kept.back().set_keep_alive(true);
        // Each client must have its answer before the next one starts, so that its connection is
        // idle but still occupied when the last client arrives.
        ASSERT_EQ(ask(kept.back(), std::to_string(i)), std::to_string(i));
    }
    auto fresh = sandbox::testing::loopbackClient(port);
    // There is no free worker left and the idle limit is an hour away, so this answer needs the
    // server to close one of the kept connections.
    EXPECT_EQ(ask(fresh, "fresh"), "fresh");
    // The clients whose connections gave way are answered on new ones.
    for (std::size_t i = 0; i < kept.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ask(kept[i], "again"), "again");
    }
}

TEST(BackendServerStart, AnswersWithItsOwnKeyAndRestarts) {
    BackendServer server(BackendServer::Options{"otherkey", "127.0.0.1", 0});
    // Registered once, before the first start; the second round shows that handlers survive a
    // stop.
    server.handle("X", "Y",
                  [](const BackendRequest& request) { return envelope("1", request.valueOr("Word")); });
    for (int round = 0; round < 2; ++round) {
        // Port 0 asks for any free port at each start, so the number has to be taken anew in every
        // round.
        const int port = server.start();
        ASSERT_GT(port, 0);
        auto client = sandbox::testing::loopbackClient(port);
        auto result =
            client.Post("/center/api/X/Y", {{"Word", requestForm("翡翠", "otherkey")}}, "", "text/plain");
        ASSERT_TRUE(result);
        // The answer is enciphered with the server's own key, so a client using another key must
        // get nothing rather than wrong text.
        EXPECT_EQ(dealWithData(result->body, "quorvale"), std::nullopt);
        EXPECT_EQ(dealWithData(result->body, "otherkey").value_or(nullptr)["message"], "翡翠");
        server.stop();
        // A fresh client, so that no open connection is reused: after stop() nothing may accept on
        // the port any more.
        EXPECT_FALSE(httplib::Client("127.0.0.1", port).Post("/center/api/X/Y"));
    }
}

}  // namespace
}  // namespace sandbox
