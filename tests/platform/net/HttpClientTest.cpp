/*
 * Drives RequestManager over real loopback sockets and checks the bytes that leave, which
 * completion block comes back and on which thread. A typical test starts a peer or server in this
 * process, sets up a fresh manager, hands it the two blocks of a RequestOutcome and polls done()
 * until one has run. The pre-POST hook is process-wide state, so the fixture clears it around each
 * test; the fixture's gate holds server handlers back where a test needs a request still in
 * flight. The WebAddressTest cases need no server: they check how addresses are resolved, compared
 * and classed as local.
 */
#include "platform/net/HttpClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

#include "platform/base/Queue.h"
#include "platform/base/Reset.h"
#include "platform/base/RunLoop.h"
#include "platform/net/WebAddress.h"
#include "tests/platform/net/LoopbackServer.h"
#include "tests/platform/net/RawHttpPeer.h"
#include "tests/support/AllocatedBytes.h"
#include "tests/support/TestEnvironment.h"

namespace {

using kqx::testing::kCrossThreadLimit;
using kqx::testing::waitFor;
using net::FilePart;
using net::HttpError;
using net::HttpResponse;
using net::RequestManager;

// What came back to one request's completion blocks.
struct RequestOutcome {
    // Counts rather than flags, so that a block called twice shows as 2 and a request that both
    // succeeds and fails shows in both counters.
    int successes = 0;
    int failures = 0;
    // Only ever and-ed, so a single completion off the main thread leaves it false for good. It is
    // also true before any completion, so it tells something only once done() holds.
    bool allOnMain = true;
    HttpResponse response;
    HttpError error;

    // The block captures this, so the outcome must stay at its address and outlive the request it
    // is handed to.
    RequestManager::Success success() {
        return [this](HttpResponse r) {
            ++successes;
            allOnMain = allOnMain && base::RunLoop::isMainThread();
            response = std::move(r);
        };
    }
    RequestManager::Failure failure() {
        return [this](HttpError e) {
            ++failures;
            allOnMain = allOnMain && base::RunLoop::isMainThread();
            error = std::move(e);
        };
    }
    // The counters are plain ints without a lock, so done() has to be polled on the thread the
    // blocks run on, which allOnMain records as the main one.
    [[nodiscard]] bool done() const { return successes + failures > 0; }
};

// The cast to unsigned char matters for bytes above 127, as in the UTF-8 field value one test
// sends: where char is signed they are negative, and std::tolower is undefined for those.
std::string lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Keeps the blank line that ends the head, so the last field too can be searched for with a line
// break on both sides. The request must contain that blank line: npos + 4 would wrap round to 3
// and give the first three characters.
std::string headOf(const std::string& request) {
    return request.substr(0, request.find("\r\n\r\n") + 4);
}

// Starts just behind the four separator characters, under the same precondition as headOf. A
// request that ends with its head gives an empty string, since substr accepts a start equal to the
// size.
std::string bodyOf(const std::string& request) {
    return request.substr(request.find("\r\n\r\n") + 4);
}

// Shared by the tests that send requests; the hook is static in RequestManager and would otherwise
// carry over from one test to the next.
class HttpClientTest : public ::testing::Test {
  protected:
    // Cleared before and after, because the hooks set below capture locals of a test by reference
    // and must not be called once that test has returned.
    void SetUp() override { RequestManager::setPrePostHook(nullptr); }
    void TearDown() override { RequestManager::setPrePostHook(nullptr); }

    // A fixture member is destroyed after the test body's locals, so it outlives the servers whose
    // handlers wait on it.
    nettest::Gate gate;
};

// Uses the raw peer because the exact head matters here: order, spelling and empty values of the
// fields, which a parsing server would hide.
TEST_F(HttpClientTest, EmptyPostSendsFieldsInOrderWithoutBody) {
    nettest::RawHttpPeer peer;
    auto manager = RequestManager::manager();
    manager->setValue("AbC+/=", "userId");
    manager->setValue("1", "PageIndex");
    manager->setValue("", "Empty");
    manager->setValue("gone", "Dropped");
    manager->setValue("张三", "name");
    // No value removes the field, while the empty string above keeps it. The seven calls name five
    // fields, and with this one gone four remain: userId, PageIndex, Empty, name.
    manager->setValue(std::nullopt, "Dropped");
    manager->setValue("2", "pageindex");  // the same field: keeps its place and spelling

    EXPECT_EQ(manager->valueForHTTPHeaderField("PAGEINDEX"), "2");
    EXPECT_EQ(manager->valueForHTTPHeaderField("Dropped"), std::nullopt);
    EXPECT_EQ(manager->valueForHTTPHeaderField("Empty"), "");
    ASSERT_EQ(manager->headerFields().size(), 4u);
    // The later call spelled "pageindex" replaced the value in place, so index 1 still holds the
    // first spelling, and names match without regard to case.
    EXPECT_EQ(manager->headerFields()[1].first, "PageIndex");

    RequestOutcome outcome;
    manager->POST(peer.url("/api/LoginContacts/Login"), outcome.success(), outcome.failure());
    ASSERT_TRUE(waitFor([&] { return outcome.done(); }, kCrossThreadLimit));
    EXPECT_EQ(outcome.successes, 1);

    ASSERT_EQ(peer.requests().size(), 1u);
    const std::string request = peer.requests()[0];
    const std::string head = headOf(request);
    EXPECT_TRUE(head.starts_with("POST /api/LoginContacts/Login HTTP/1.1\r\n")) << head;
    // The line breaks at both ends make each search match a whole header line, so a longer name or
    // a value with something appended would not be found.
    const auto userId = head.find("\r\nuserId: AbC+/=\r\n");
    const auto pageIndex = head.find("\r\nPageIndex: 2\r\n");
    // A field set to the empty string must still leave as a line with nothing after the colon, not
    // vanish.
    const auto empty = head.find("\r\nEmpty:\r\n");
    const auto name = head.find("\r\nname: 张三\r\n");
    ASSERT_NE(userId, std::string::npos) << head;
    ASSERT_NE(pageIndex, std::string::npos) << head;
    ASSERT_NE(empty, std::string::npos) << head;
    ASSERT_NE(name, std::string::npos) << head;
    EXPECT_LT(userId, pageIndex);
    EXPECT_LT(pageIndex, empty);
    EXPECT_LT(empty, name);
    // A POST without a body still states a length of 0, and names no content type because there is
    // no content to describe.
    EXPECT_NE(head.find("\r\nContent-Length: 0\r\n"), std::string::npos) << head;
    EXPECT_EQ(lowered(head).find("content-type"), std::string::npos) << head;
    // Searched in lower case, so that a removed field would be noticed in whatever spelling it
    // left.
    EXPECT_EQ(lowered(head).find("dropped"), std::string::npos) << head;
    EXPECT_EQ(bodyOf(request), "");
}

// The hook runs for both kinds of POST, sees the fields set so far and its changes leave
// with the request.
TEST_F(HttpClientTest, PrePostHookRewritesFieldBeforeItLeaves) {
    nettest::RawHttpPeer peer;
    // Optional elements keep a field that was not set apart from one set to the empty string.
    std::vector<std::optional<std::string>> seen;
    RequestManager::setPrePostHook([&](RequestManager& manager) {
        seen.push_back(manager.valueForHTTPHeaderField("userId"));
        // Reads and rewrites the same field, 42 becoming 42|NONCE. Were the hook run twice for one
        // request, the peer would get 42|NONCE|NONCE and seen would grow past two entries.
        manager.setValue(manager.valueForHTTPHeaderField("userId").value_or("") + "|NONCE", "userId");
    });

    const bool multipart[] = {false, true};
    for (bool isMultipart : multipart) {
        // A new manager for each pass, so the value the hook appended in the first pass is not
        // what it reads in the second.
        auto manager = RequestManager::manager();
        manager->setValue("42", "userId");
        RequestOutcome outcome;
        if (isMultipart) {
            manager->POSTMultipart(peer.url("/upload"), {{"file", "a.txt", "text/plain", "x"}},
                                   outcome.success(), outcome.failure());
        } else {
            manager->POST(peer.url("/post"), outcome.success(), outcome.failure());
        }
        ASSERT_TRUE(waitFor([&] { return outcome.done(); }, kCrossThreadLimit));
        EXPECT_EQ(outcome.successes, 1) << outcome.error.message;
    }

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "42");
    EXPECT_EQ(seen[1], "42");
    ASSERT_EQ(peer.requests().size(), 2u);
    for (const auto& request : peer.requests())
        EXPECT_NE(headOf(request).find("\r\nuserId: 42|NONCE\r\n"), std::string::npos) << headOf(request);
}

// Starts the POST on a queue's thread, so that the starting thread and the main thread differ and
// the two rules can be told apart.
TEST_F(HttpClientTest, PrePostHookRunsOnTheStartingThreadAndCompletionOnMain) {
    nettest::LoopbackServer server;
    server.server().Post(
        "/p", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    server.start();

    // Set as the last step of the queued block. Reading true from this atomic makes the plain
    // thread ids written before it visible to the test's thread.
    std::atomic<bool> started = false;
    std::thread::id startingThread;
    std::thread::id hookThread;
    RequestManager::setPrePostHook([&](RequestManager&) { hookThread = std::this_thread::get_id(); });

    RequestOutcome outcome;
    base::globalQueue().async([&] {
        startingThread = std::this_thread::get_id();
        RequestManager::manager()->POST(server.url("/p"), outcome.success(), outcome.failure());
        started = true;
    });
    // Waits for both, since the completion may run before the queued block has finished, and that
    // block still writes to locals of this test.
    ASSERT_TRUE(waitFor([&] { return started && outcome.done(); }, kCrossThreadLimit));
    EXPECT_EQ(outcome.successes, 1);
    EXPECT_EQ(outcome.response.body, "ok");
    EXPECT_EQ(hookThread, startingThread);
    // Without this the check above would also pass if the queue had run its block on the test's
    // own thread.
    EXPECT_NE(hookThread, std::this_thread::get_id());
    EXPECT_TRUE(outcome.allOnMain);
}

TEST_F(HttpClientTest, GetDoesNotRunThePrePostHook) {
    nettest::RawHttpPeer peer;
    int hookRuns = 0;
    RequestManager::setPrePostHook([&](RequestManager&) { ++hookRuns; });
    RequestOutcome outcome;
    RequestManager::manager()->GET(peer.url("/image.png"), outcome.success(), outcome.failure());
    ASSERT_TRUE(waitFor([&] { return outcome.done(); }, kCrossThreadLimit));
    // The success shows that the request really went through, so a count of zero hook runs is not
    // due to a GET that ended early.
    EXPECT_EQ(outcome.successes, 1);
    EXPECT_EQ(hookRuns, 0);
    ASSERT_EQ(peer.requests().size(), 1u);
    EXPECT_TRUE(peer.requests()[0].starts_with("GET /image.png HTTP/1.1\r\n"));
}

TEST_F(HttpClientTest, ThrowingHookFailsTheRequestWithoutSending) {
    nettest::RawHttpPeer peer;
    RequestManager::setPrePostHook([](RequestManager&) { throw std::runtime_error("no account"); });
    RequestOutcome outcome;
    // The exception has to be turned into the failure block inside POST; if it escaped, the test
    // would end here instead of reaching the wait.
    RequestManager::manager()->POST(peer.url("/p"), outcome.success(), outcome.failure());
    ASSERT_TRUE(waitFor([&] { return outcome.done(); }, kCrossThreadLimit));
    EXPECT_EQ(outcome.failures, 1);
    EXPECT_EQ(outcome.error.statusCode, 0);
    EXPECT_TRUE(peer.requests().empty());
}

// Lets the server library parse the form, so that the parts are judged by a reader other than the
// code that wrote them.
TEST_F(HttpClientTest, MultipartCarriesNamedFilePartsInOrder) {
    nettest::LoopbackServer server;
    std::vector<httplib::MultipartFormData> received;
    std::string contentType;
    std::mutex mutex;
    server.server().Post("/upload", [&](const httplib::Request& req, httplib::Response& res) {
        // The handler runs on a server thread while the vector and string belong to the test,
        // which takes the same lock before it reads them.
        std::lock_guard lock(mutex);
        contentType = req.get_header_value("Content-Type");
        for (const auto& [key, part] : req.files) received.push_back(part);
        res.set_content("stored", "text/plain");
    });
    server.start();

    // The lengths are given because the data holds NUL bytes: without them the strings would end
    // after 3 and 6 bytes instead of 12 and 9. The line break and the two dashes resemble the
    // start of a multipart boundary and must still arrive as content.
    const std::string jpeg("\xFF\xD8\xFF\x00\x01\r\n--\x00\xFF\xD9", 12);
    const std::string amr("#!AMR\n\x00\x3C\x48", 9);
    RequestOutcome outcome;
    RequestManager::manager()->POSTMultipart(
        server.url("/upload"),
        {{"photo", "head.jpg", "image/jpeg", jpeg}, {"voice", "v 1.amr", "audio/amr", amr}},
        outcome.success(), outcome.failure());
    ASSERT_TRUE(waitFor([&] { return outcome.done(); }, kCrossThreadLimit));
    ASSERT_EQ(outcome.successes, 1) << outcome.error.message;
    EXPECT_EQ(outcome.response.body, "stored");

    std::lock_guard lock(mutex);
    EXPECT_TRUE(contentType.starts_with("multipart/form-data; boundary=")) << contentType;
    ASSERT_EQ(received.size(), 2u);
    // Sorted by name, so that index 0 is photo and index 1 is voice in whatever order the server's
    // map handed the parts over.
    std::sort(received.begin(), received.end(), [](auto& a, auto& b) { return a.name < b.name; });
    EXPECT_EQ(received[0].name, "photo");
    EXPECT_EQ(received[0].filename, "head.jpg");
    EXPECT_EQ(received[0].content_type, "image/jpeg");
    EXPECT_EQ(received[0].content, jpeg);
    EXPECT_EQ(received[1].name, "voice");
    EXPECT_EQ(received[1].filename, "v 1.amr");
    EXPECT_EQ(received[1].content_type, "audio/amr");
    EXPECT_EQ(received[1].content, amr);
}

TEST_F(HttpClientTest, GetReturnsTheRawBodyBytes) {
    std::string bytes;
    // Runs through all 256 byte values, NUL and line breaks included, at least three times (1000 =
    // 3 * 256 + 232), so a body handled as text would come back changed.
    for (int i = 0; i < 1000; ++i) bytes.push_back(static_cast<char>(i % 256));
    nettest::LoopbackServer server;
    server.server().Get("/blob", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(bytes, "application/octet-stream");
        res.set_header("X-Order", "kept");
    });
    server.start();

    RequestOutcome outcome;
    RequestManager::manager()->GET(server.url("/blob"), outcome.success(), outcome.failure());
    ASSERT_TRUE(waitFor([&] { return outcome.done(); }, kCrossThreadLimit));
    ASSERT_EQ(outcome.successes, 1) << outcome.error.message;
    EXPECT_EQ(outcome.response.statusCode, 200);
    EXPECT_EQ(outcome.response.body, bytes);
    const auto& headers = outcome.response.headers;
    // Compares name and value exactly, so a header must keep the server's spelling and carry no
    // leftover space or line end.
    auto has = [&](const std::string& name, const std::string& value) {
        return std::any_of(headers.begin(), headers.end(),
                           [&](auto& h) { return h.first == name && h.second == value; });
    };
    EXPECT_TRUE(has("Content-Type", "application/octet-stream"));
    EXPECT_TRUE(has("X-Order", "kept"));
}

TEST_F(HttpClientTest, StatusDecidesBetweenSuccessAndFailure) {
    struct Case {
        int status;
        bool success;
    };
    // Takes both ends of the 2xx range, 200 and 299, and the first code of the 4xx and 5xx ranges.
    // Redirect codes have a test of their own.
    const Case cases[] = {{200, true},  {201, true},  {204, true},  {299, true},
                          {400, false}, {404, false}, {500, false}, {503, false}};
    nettest::LoopbackServer server;
    // One handler plays all the cases: the number in the path becomes the status, so /status/404
    // answers with status 404 and the body "answer 404".
    server.server().Post(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        res.status = std::stoi(req.matches[1]);
        // HTTP allows no body with a 204, which is why the expected body below is empty for that
        // case too.
        if (res.status != 204) res.set_content("answer " + std::string(req.matches[1]), "text/plain");
    });
    server.start();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        RequestOutcome outcome;
        RequestManager::manager()->POST(server.url("/status/" + std::to_string(c.status)), outcome.success(),
                                        outcome.failure());
        ASSERT_TRUE(waitFor([&] { return outcome.done(); }, kCrossThreadLimit));
        EXPECT_TRUE(outcome.allOnMain);
        const std::string body = c.status == 204 ? "" : "answer " + std::to_string(c.status);
        if (c.success) {
            ASSERT_EQ(outcome.successes, 1);
            EXPECT_EQ(outcome.response.statusCode, c.status);
            EXPECT_EQ(outcome.response.body, body);
        } else {
            ASSERT_EQ(outcome.failures, 1);
            // A failure that did get an answer keeps the server's status and body; a caller tells
            // it from a transport failure by the status not being 0.
            EXPECT_EQ(outcome.error.statusCode, c.status);
            EXPECT_EQ(outcome.error.body, body);
            EXPECT_FALSE(outcome.error.message.empty());
        }
    }
}

TEST_F(HttpClientTest, TransportFailuresHaveStatusZero) {
    nettest::ClosedPort closed;
    // Four ways to end without an HTTP answer: a closed port, two schemes that are not web
    // schemes, and text that is no address. The file path commonly exists on Linux, so a client
    // that accepted the scheme would find something to return.
    const std::string urls[] = {closed.url("/api/x"), "ftp://127.0.0.1/file", "file:///etc/hostname",
                                "not a url"};
    for (const auto& url : urls) {
        SCOPED_TRACE(url);
        RequestOutcome outcome;
        RequestManager::manager()->POST(url, outcome.success(), outcome.failure());
        ASSERT_TRUE(waitFor([&] { return outcome.done(); }, kCrossThreadLimit));
        EXPECT_EQ(outcome.failures, 1);
        EXPECT_EQ(outcome.error.statusCode, 0);
        EXPECT_FALSE(outcome.error.message.empty());
        EXPECT_TRUE(outcome.allOnMain);
    }
}

TEST_F(HttpClientTest, UnsafeFieldsAreRefusedWithoutSending) {
    struct Case {
        std::string name;
        std::string value;
    };
    // The first four values hold a line break, a half of one or a NUL, each able to end a header
    // line or a string early. The last three names are no valid header names: one with a space,
    // one with a colon and an empty one.
    const Case cases[] = {{"userId", "secret\r\nX-Injected: 1"},
                          {"userId", "secret\nmore"},
                          {"userId", "secret\rmore"},
                          {"userId", std::string("secret\0more", 11)},
                          {"bad name", "v"},
                          {"x:y", "v"},
                          {"", "v"}};
    nettest::RawHttpPeer peer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto manager = RequestManager::manager();
        // A valid field set first shows that one bad field stops the request as a whole, rather
        // than being left out while the rest is sent.
        manager->setValue("fine", "Before");
        manager->setValue(c.value, c.name);
        RequestOutcome outcome;
        manager->POST(peer.url("/p"), outcome.success(), outcome.failure());
        ASSERT_TRUE(waitFor([&] { return outcome.done(); }, kCrossThreadLimit));
        EXPECT_EQ(outcome.failures, 1);
        EXPECT_EQ(outcome.error.statusCode, 0);
        EXPECT_EQ(outcome.error.message.find("secret"), std::string::npos)
            << "a value must never be repeated";
    }

    // The content type of a part is written into a header line as well, so a line break in it is
    // refused just like one in a field.
    RequestOutcome part;
    RequestManager::manager()->POSTMultipart(
        peer.url("/u"), {{"f", "a.jpg", "image/jpeg\r\nX-Injected: 1", "x"}}, part.success(), part.failure());
    ASSERT_TRUE(waitFor([&] { return part.done(); }, kCrossThreadLimit));
    EXPECT_EQ(part.failures, 1);
    // One peer served the whole test, so this covers the seven field cases and the multipart one
    // together.
    EXPECT_TRUE(peer.requests().empty());
}

TEST_F(HttpClientTest, TwentyRequestsAreInFlightAtOnce) {
    constexpr int kRequests = 20;
    nettest::LoopbackServer server;
    server.server().Post("/slow", [&](const httplib::Request&, httplib::Response& res) {
        // Keeps the handler, and with it the request, open until the gate is opened.
        gate.wait();
        res.set_content("late", "text/plain");
    });
    server.server().Get("/fast", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("soon", "text/plain");
    });
    server.start();
    // Declared after the server and so destroyed before it: the gate opens even when an ASSERT
    // returns early, and the handlers are not left waiting while the server goes away.
    nettest::Gate::OpenOnExit release{gate};

    // Sized once and not grown afterwards, because the blocks point at the elements and a
    // reallocation would move them.
    std::vector<RequestOutcome> outcomes(kRequests);
    for (auto& outcome : outcomes)
        RequestManager::manager()->POST(server.url("/slow"), outcome.success(), outcome.failure());
    // Succeeds only when twenty handlers sit in the gate at the same moment. A client that allowed
    // fewer requests at a time would stall at its cap, since no held answer frees a place.
    ASSERT_TRUE(gate.waitForWaiting(kRequests)) << "only " << gate.waiting() << " arrived together";

    // Twenty held answers do not hold up another request.
    RequestOutcome fast;
    RequestManager::manager()->GET(server.url("/fast"), fast.success(), fast.failure());
    ASSERT_TRUE(waitFor([&] { return fast.done(); }, kCrossThreadLimit));
    EXPECT_EQ(fast.response.body, "soon");
    // Shows that the fast answer came while the twenty were still out, not after some of them had
    // finished.
    EXPECT_TRUE(std::none_of(outcomes.begin(), outcomes.end(), [](auto& o) { return o.done(); }));

    gate.open();
    ASSERT_TRUE(waitFor(
        [&] { return std::all_of(outcomes.begin(), outcomes.end(), [](auto& o) { return o.done(); }); },
        kCrossThreadLimit));
    for (const auto& outcome : outcomes) {
        EXPECT_EQ(outcome.successes, 1);
        EXPECT_EQ(outcome.failures, 0);
        EXPECT_EQ(outcome.response.body, "late");
        EXPECT_TRUE(outcome.allOnMain);
    }
}

TEST_F(HttpClientTest, TimeoutFailsWithStatusZero) {
    nettest::LoopbackServer server;
    // The gate opens only on leaving the test, so the handler cannot answer before the manager's
    // time limit ends the request.
    server.server().Post("/slow", [&](const httplib::Request&, httplib::Response& res) { gate.wait(); });
    server.start();
    nettest::Gate::OpenOnExit release{gate};
    auto manager = RequestManager::manager();
    manager->setTimeoutInterval(0.2);
    RequestOutcome outcome;
    manager->POST(server.url("/slow"), outcome.success(), outcome.failure());
    ASSERT_TRUE(waitFor([&] { return outcome.done(); }, kCrossThreadLimit));
    EXPECT_EQ(outcome.failures, 1);
    EXPECT_EQ(outcome.error.statusCode, 0);
}

TEST_F(HttpClientTest, CancelCallsFailureOnceAndNothingAfter) {
    nettest::LoopbackServer server;
    server.server().Post("/slow", [&](const httplib::Request&, httplib::Response& res) {
        gate.wait();
        res.set_content("late", "text/plain");
    });
    server.start();
    nettest::Gate::OpenOnExit release{gate};
    auto manager = RequestManager::manager();
    RequestOutcome outcome;
    manager->POST(server.url("/slow"), outcome.success(), outcome.failure());
    // Waits until the request has reached the handler, so that cancel() meets one in flight and
    // not one still to be sent.
    ASSERT_TRUE(gate.waitForWaiting(1));
    manager->cancel();
    ASSERT_TRUE(waitFor([&] { return outcome.done(); }, kCrossThreadLimit));
    EXPECT_EQ(outcome.failures, 1);
    EXPECT_EQ(outcome.error.statusCode, 0);

    // Lets the server finish its late answer now, which is when a second completion would turn up
    // if cancelling had not ended the request.
    gate.open();
    ASSERT_TRUE(waitFor([&] { return gate.waiting() == 0; }, kCrossThreadLimit));
    // The main loop has to run for a while here: a wrongly queued completion would otherwise never
    // get its turn, and the checks below would pass without proving anything.
    base::RunLoop::main().runFor(0.1);
    EXPECT_EQ(outcome.successes, 0);
    EXPECT_EQ(outcome.failures, 1);
}

TEST_F(HttpClientTest, ManagerLivesUntilItsCompletionRan) {
    nettest::RawHttpPeer peer;
    std::weak_ptr<RequestManager> weak;
    RequestOutcome outcome;
    {
        // The inner scope drops the test's only owning pointer while the request is under way,
        // leaving just the weak one.
        auto manager = RequestManager::manager();
        weak = manager;
        manager->GET(peer.url("/x"), outcome.success(), outcome.failure());
    }
    // Only the running request can be holding the manager at this point.
    EXPECT_FALSE(weak.expired());
    ASSERT_TRUE(waitFor([&] { return outcome.done(); }, kCrossThreadLimit));
    EXPECT_EQ(outcome.successes, 1);
    // Polled, because the last reference may be let go only after the completion block has
    // returned.
    EXPECT_TRUE(waitFor([&] { return weak.expired(); }, kCrossThreadLimit));
}

// However long a body runs, the request stops at the limit, fails as a transport failure
// and holds no more than about three times the limit meanwhile (a growing buffer briefly
// lives beside its successor).
TEST_F(HttpClientTest, EndlessBodiesFailAtTheLimitWithinBoundedMemory) {
    struct Case {
        nettest::Framing framing;
        std::optional<size_t> limit;  // the manager's default when none
    };
    // The three framings tell the client in different ways where a body ends, and the limit must
    // hold for each. The last case lowers the limit to show that the manager's own setting counts,
    // not just the default.
    const Case cases[] = {{nettest::Framing::UntilClose, std::nullopt},
                          {nettest::Framing::Chunked, std::nullopt},
                          {nettest::Framing::AnnouncedLength, std::nullopt},
                          {nettest::Framing::UntilClose, 1024 * 1024}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.framing));
        const size_t limit = c.limit.value_or(net::kMaxAnswerBodyBytes);
        // Three times the limit plus a fixed allowance of 16 MiB; for the 1 MiB case that makes 19
        // MiB.
        const size_t bound = 3 * limit + 16 * 1024 * 1024;
        nettest::RawHttpPeer peer(nettest::endlessBody(c.framing));
        RequestOutcome outcome;
        {
            // Measuring starts after the peer has been set up and ends with this scope, so the
            // message checks below are not counted.
            kqx::testing::AllocationPeak peak;
            auto manager = RequestManager::manager();
            if (c.limit) manager->setMaximumBodySize(*c.limit);
            EXPECT_EQ(manager->maximumBodySize(), limit);
            manager->POST(peer.url("/api/HomeContacts/GetSysVersions"), outcome.success(), outcome.failure());
            // Also stops waiting once memory reaches the bound, so a client that buffers without
            // end fails at the next check instead of growing until the time limit.
            const bool done =
                waitFor([&] { return outcome.done() || peak.growth() >= bound; }, kCrossThreadLimit);
            EXPECT_LT(peak.growth(), bound);
            ASSERT_TRUE(done);
        }
        EXPECT_EQ(outcome.failures, 1);
        EXPECT_EQ(outcome.error.statusCode, 0);
        // The message names the limit in bytes, 1048576 for the last case, which tells this
        // failure from other transport failures.
        EXPECT_NE(outcome.error.message.find(std::to_string(limit) + " bytes"), std::string::npos)
            << outcome.error.message;
        // What had been read before the limit is thrown away, not handed over as if it were the
        // answer.
        EXPECT_TRUE(outcome.error.body.empty());
    }
}

// Pins the boundary: 262144 bytes are accepted and 262145 are not.
TEST_F(HttpClientTest, BodyOfExactlyTheLimitArrivesWhole) {
    constexpr size_t kLimit = 256 * 1024;
    nettest::LoopbackServer server;
    server.serve("/exact", std::string(kLimit, 'a'));
    server.serve("/over", std::string(kLimit + 1, 'a'));
    server.serve("/over-error", std::string(kLimit + 1, 'a'), 500);
    server.start();
    for (const char* path : {"/exact", "/over", "/over-error"}) {
        SCOPED_TRACE(path);
        auto manager = RequestManager::manager();
        manager->setMaximumBodySize(kLimit);
        RequestOutcome outcome;
        manager->GET(server.url(path), outcome.success(), outcome.failure());
        ASSERT_TRUE(waitFor([&] { return outcome.done(); }, kCrossThreadLimit));
        // Compared as a string_view because path is a plain pointer, and == on it would compare
        // addresses instead of text.
        if (std::string_view(path) == "/exact") {
            ASSERT_EQ(outcome.successes, 1) << outcome.error.message;
            EXPECT_EQ(outcome.response.body.size(), kLimit);
        } else {
            ASSERT_EQ(outcome.failures, 1);
            EXPECT_EQ(outcome.error.statusCode, 0);  // even an error page over the limit
        }
    }
}

// A request that asks for it takes a body longer than its limit cut there: the transfer ends at
// the cut (the bytes read counted; an endless body of each framing too) and the request goes on
// as answered, with what came; an error page the same. A body of exactly the limit comes whole.
TEST_F(HttpClientTest, ALongerBodyIsCutWhereTheRequestAsksAndItsTransferEndsThere) {
    constexpr size_t kLimit = 256 * 1024;
    nettest::LoopbackServer server;
    server.serve("/exact", std::string(kLimit, 'a'));
    // Sixteen times the limit is 4 MiB, far above the 768 KiB the byte count below allows, so a
    // transfer that ran on to its end would be noticed.
    server.serve("/over", std::string(16 * kLimit, 'a'));
    server.serve("/over-error", std::string(16 * kLimit, 'e'), 500);
    server.start();
    struct Case {
        const char* name;
        std::optional<nettest::Framing> endless;  // else served as path
        const char* path;
        int status;
        char byte;  // the body's
    } cases[] = {
        {"exactly the limit", std::nullopt, "/exact", 200, 'a'},
        {"longer", std::nullopt, "/over", 200, 'a'},
        {"an error page, longer", std::nullopt, "/over-error", 500, 'e'},
        {"endless until the peer closes", nettest::Framing::UntilClose, "/endless", 200, 'x'},
        {"endless in chunks", nettest::Framing::Chunked, "/endless", 200, 'x'},
        {"endless, its length announced", nettest::Framing::AnnouncedLength, "/endless", 200, 'x'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the endless cases need the raw peer; the others are answered by the shared server
        // under their path.
        std::optional<nettest::RawHttpPeer> peer;
        if (c.endless) peer.emplace(nettest::endlessBody(*c.endless));
        // The counter covers the whole process, so the figure is taken right before the request
        // and only the difference is judged.
        const size_t readBefore = kqx::testing::bytesReadByThisProcess();
        auto manager = RequestManager::manager();
        // With kIsCut, reaching the limit ends the transfer but not the request; by default the
        // same body is a failure with status 0.
        manager->setMaximumBodySize(kLimit, RequestManager::LongerBody::kIsCut);
        RequestOutcome outcome;
        manager->GET(peer ? peer->url(c.path) : server.url(c.path), outcome.success(), outcome.failure());
        ASSERT_TRUE(waitFor([&] { return outcome.done(); }, kCrossThreadLimit));
        // What came past the cut is a read's worth at most.
        EXPECT_LT(kqx::testing::bytesReadByThisProcess() - readBefore, kLimit + 512 * 1024);
        if (c.status == 200) {
            ASSERT_EQ(outcome.successes, 1) << outcome.error.message;
            EXPECT_EQ(outcome.response.body, std::string(kLimit, c.byte));
        } else {
            ASSERT_EQ(outcome.failures, 1);
            // A cut error page keeps its real status of 500, unlike the page over the limit in the
            // previous test.
            EXPECT_EQ(outcome.error.statusCode, c.status);
            EXPECT_EQ(outcome.error.body, std::string(kLimit, c.byte));
        }
    }
}

// Every parameter, the password included, travels as a header field: a redirect may lead
// only to where the request already is. Anywhere else, nothing is sent there and the
// request fails as a transport failure.
TEST_F(HttpClientTest, RedirectsLeaveNeitherHostNorSchemeNorPort) {
    // Filled by handlers on server threads and read by the test, hence the mutex.
    struct Received {
        std::mutex mutex;
        std::vector<std::string> passwords;  // the userPwd of each request that arrived
        void record(const httplib::Request& request) {
            std::lock_guard lock(mutex);
            passwords.push_back(request.get_header_value("userPwd"));
        }
        size_t count() {
            std::lock_guard lock(mutex);
            return passwords.size();
        }
    };
    // Declared before the servers and so destroyed after them, as is target, because the handlers
    // refer to both.
    Received atStart, atOther;
    std::string target;  // where /start sends the request; set before each case
    nettest::LoopbackServer start;
    nettest::LoopbackServer other;
    // The wanted redirect status travels in the request's own X-Status field, so one handler can
    // play all the cases.
    const auto redirect = [&](const httplib::Request& request, httplib::Response& response) {
        atStart.record(request);
        response.set_redirect(target, std::stoi(request.get_header_value("X-Status")));
    };
    // Builds the same handler for either server, bound by reference to the record it is to fill.
    const auto landing = [](Received& received) {
        return [&received](const httplib::Request& request, httplib::Response& response) {
            received.record(request);
            response.set_content("landed", "text/plain");
        };
    };
    // /landing answers both methods because a client may turn a POST into a GET after a 301 or
    // 302, while 307 and 308 keep the method. A followed redirect is counted either way.
    start.server().Post("/start", redirect);
    start.server().Post("/landing", landing(atStart));
    start.server().Get("/landing", landing(atStart));
    other.server().Post("/landing", landing(atOther));
    other.server().Get("/landing", landing(atOther));
    start.start();
    other.start();
    const std::string startPort = start.url("").substr(start.url("").rfind(':') + 1);

    struct Case {
        std::string target;
        int status;
        bool followed;
    };
    // The first two targets keep scheme, host and port, once as a path and once written in full.
    // localhost leads to the same machine but counts as another host, so the names are compared,
    // not the addresses behind them.
    const Case cases[] = {
        {"/landing", 302, true},
        {start.url("/landing"), 307, true},
        {other.url("/landing"), 302, false},                          // another port
        {other.url("/landing"), 307, false},                          // ... keeping the method
        {"http://localhost:" + startPort + "/landing", 302, false},   // another host name
        {"//localhost:" + startPort + "/landing", 301, false},        // the same, scheme-relative
        {"https://127.0.0.1:" + startPort + "/landing", 308, false},  // another scheme
        {"ftp://127.0.0.1/landing", 302, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target + " " + std::to_string(c.status));
        target = c.target;
        // The records keep growing over the cases, so each case compares with the counts from just
        // before its request.
        const size_t startedBefore = atStart.count();
        const size_t otherBefore = atOther.count();
        auto manager = RequestManager::manager();
        manager->setValue("ciphered-password", "userPwd");
        manager->setValue(std::to_string(c.status), "X-Status");
        RequestOutcome outcome;
        manager->POST(start.url("/start"), outcome.success(), outcome.failure());
        ASSERT_TRUE(waitFor([&] { return outcome.done(); }, kCrossThreadLimit));
        EXPECT_EQ(atOther.count(), otherBefore);
        if (c.followed) {
            ASSERT_EQ(outcome.successes, 1) << outcome.error.message;
            EXPECT_EQ(outcome.response.body, "landed");
            // Two arrivals make up a followed redirect: one at /start and one at /landing.
            EXPECT_EQ(atStart.count(), startedBefore + 2);
        } else {
            ASSERT_EQ(outcome.failures, 1);
            EXPECT_EQ(outcome.error.statusCode, 0);
            EXPECT_EQ(atStart.count(), startedBefore + 1);  // only the first request arrived
        }
    }
    std::lock_guard lock(atOther.mutex);
    // A request without the field would still add an empty entry, so an empty vector means that no
    // request came at all, with or without the password.
    EXPECT_TRUE(atOther.passwords.empty());
}

// A request that may reach public addresses only is refused a connection to this machine,
// whether its address is written out or a name resolves to it, and never arrives; the same
// request without the bound arrives and tells the address it came from.
TEST_F(HttpClientTest, ARequestForPublicAddressesOnlyReachesNothingOfThisMachine) {
    nettest::LoopbackServer local;
    local.serve("/secret", "the router's settings");
    local.start();
    const std::string port = local.url("").substr(local.url("").rfind(':') + 1);
    // The second form shows nothing local in its text beyond a name, so the refusal has to rest on
    // the address the name resolves to.
    for (const std::string& url : {local.url("/secret"), "http://localhost:" + port + "/secret"}) {
        SCOPED_TRACE(url);
        auto manager = RequestManager::manager();
        manager->setPublicAddressesOnly(true);
        RequestOutcome refused;
        manager->GET(url, refused.success(), refused.failure());
        ASSERT_TRUE(waitFor([&] { return refused.done(); }, kCrossThreadLimit));
        ASSERT_EQ(refused.failures, 1);
        EXPECT_EQ(refused.error.statusCode, 0);
        // A port that is merely closed also gives status 0; the wording shows that the request was
        // refused for where it was going.
        EXPECT_NE(refused.error.message.find("local network"), std::string::npos) << refused.error.message;
    }
    EXPECT_EQ(local.hits("/secret"), 0);

    // The counter-check: the same server does answer a request without the bound, so the zero hits
    // above come from the refusal.
    RequestOutcome allowed;
    RequestManager::manager()->GET(local.url("/secret"), allowed.success(), allowed.failure());
    ASSERT_TRUE(waitFor([&] { return allowed.done(); }, kCrossThreadLimit));
    ASSERT_EQ(allowed.successes, 1) << allowed.error.message;
    EXPECT_EQ(allowed.response.serverAddress, "127.0.0.1");
    EXPECT_EQ(local.hits("/secret"), 1);
}

// Fault pinned: a proxy the environment named carried a web page's requests, so the address an
// answer came from was the proxy's: a public page through a proxy of the local network was taken
// for one of that network, and the proxy carried its pictures to the hosts around it. Such
// requests go straight to their hosts, whatever the environment names; the others still take
// the proxy a user may need.
TEST_F(HttpClientTest, ARequestStraightToItsHostTakesNoProxyTheEnvironmentNames) {
    nettest::LoopbackServer proxy;
    // Matches any path, because a client talking to a proxy sends the full address as its request
    // target and not just /page.
    proxy.server().Get(".*", [](const httplib::Request&, httplib::Response& answer) {
        answer.set_content("the proxy's", "text/plain");
    });
    proxy.start();
    nettest::LoopbackServer host;
    host.serve("/page", "the host's");
    host.start();
    const char* kProxyVariables[] = {"http_proxy",  "HTTP_PROXY", "https_proxy",
                                     "HTTPS_PROXY", "all_proxy",  "ALL_PROXY"};
    // Sets both spellings, as clients differ in which of them they read.
    for (const char* variable : kProxyVariables) setenv(variable, proxy.url("").c_str(), 1);
    unsetenv("no_proxy");
    unsetenv("NO_PROXY");
    // Clears the variables in a destructor, so they go even when an ASSERT leaves the test early;
    // later requests in this process would otherwise be sent to a proxy that is gone.
    struct Unset {
        const char* const* variables;
        size_t count;
        ~Unset() {
            for (size_t i = 0; i < count; ++i) unsetenv(variables[i]);
        }
    } unset{kProxyVariables, std::size(kProxyVariables)};

    RequestOutcome straight;
    auto request = RequestManager::manager();
    request->setStraightToHost(true);
    request->GET(host.url("/page"), straight.success(), straight.failure());
    ASSERT_TRUE(waitFor([&] { return straight.done(); }, kCrossThreadLimit));
    ASSERT_EQ(straight.successes, 1) << straight.error.message;
    EXPECT_EQ(straight.response.body, "the host's");
    EXPECT_EQ(straight.response.serverAddress, "127.0.0.1");
    EXPECT_EQ(host.hits("/page"), 1);

    // The counter-check: without the setting the same address is answered by the proxy, so the
    // environment does take effect and the first result is due to setStraightToHost.
    RequestOutcome proxied;
    RequestManager::manager()->GET(host.url("/page"), proxied.success(), proxied.failure());
    ASSERT_TRUE(waitFor([&] { return proxied.done(); }, kCrossThreadLimit));
    ASSERT_EQ(proxied.successes, 1) << proxied.error.message;
    EXPECT_EQ(proxied.response.body, "the proxy's");
    // Still 1, from the first request: the proxied one never reached the host.
    EXPECT_EQ(host.hits("/page"), 1);
}

TEST(WebAddressTest, AReferenceResolvesAgainstItsBaseAsABrowserReadsIt) {
    // The capital letter and the query are deliberate: results keep the host as spelled, while the
    // query and page.html give way to the reference, so a.png becomes /dir/a.png.
    const std::string base = "http://Host.example/dir/page.html?q=1";
    // Blanks around a reference and a tab inside it are dropped, but an inner space becomes %20,
    // and 图 becomes its three UTF-8 bytes in lower-case hex. A blank reference gives nothing
    // rather than the base itself, and so do schemes other than http and https.
    const struct {
        const char* reference;
        std::optional<std::string> resolved;
    } cases[] = {
        {"a.png", "http://Host.example/dir/a.png"},
        {"../up/b.png", "http://Host.example/up/b.png"},
        {"/root.css", "http://Host.example/root.css"},
        {"//other.example/c.png", "http://other.example/c.png"},
        {"https://secure.example/d.png", "https://secure.example/d.png"},
        {"  spaced.png\n", "http://Host.example/dir/spaced.png"},
        {"a\tb.png", "http://Host.example/dir/ab.png"},
        {"with space.png", "http://Host.example/dir/with%20space.png"},
        {"图.png", "http://Host.example/dir/%e5%9b%be.png"},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"javascript:alert(1)", std::nullopt},
        {"data:image/png;base64,AAAA", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
        {"ftp://files.example/x", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference);
        EXPECT_EQ(net::resolvedWebAddress(base, c.reference), c.resolved);
    }
    // The base must itself be a web address. A file page gives nothing for a relative reference,
    // and an unreadable base gives nothing even for a reference that is complete by itself.
    EXPECT_EQ(net::resolvedWebAddress("file:///home/page.html", "a.png"), std::nullopt);
    EXPECT_EQ(net::resolvedWebAddress("not an address", "http://x.example/"), std::nullopt);
}

TEST(WebAddressTest, OriginsAndLiteralHosts) {
    // Scheme and host come out in lower case and the port is always written, 80 being filled in
    // here, so that origins can be compared as plain strings.
    EXPECT_EQ(net::webOriginOf("HTTP://Example.COM/a"), "http://example.com:80");
    EXPECT_EQ(net::webOriginOf("http://example.com:80/b"), net::webOriginOf("http://example.com/c"));
    EXPECT_NE(net::webOriginOf("https://example.com/"), net::webOriginOf("http://example.com/"));
    // Two empty optionals compare equal, so a caller that compares origins must first check that
    // there is one.
    EXPECT_EQ(net::webOriginOf("no address"), std::nullopt);
    EXPECT_EQ(net::literalHostOf("http://127.0.0.1:8080/x"), "127.0.0.1");
    // The brackets belong to the address syntax, not to the host, and are taken off.
    EXPECT_EQ(net::literalHostOf("http://[::1]/x"), "::1");
    // A name is not a literal host even if it commonly means this machine; nothing is looked up
    // here.
    EXPECT_EQ(net::literalHostOf("http://localhost/x"), std::nullopt);
    EXPECT_EQ(net::literalHostOf("http://example.com/x"), std::nullopt);
}

TEST(WebAddressTest, TheAddressesOfThisMachineAndItsNetworksAreLocal) {
    const struct {
        const char* ip;
        bool local;
    } cases[] = {
        {"127.0.0.1", true},
        {"127.255.0.9", true},
        {"0.0.0.0", true},
        {"10.1.2.3", true},
        {"172.16.0.1", true},
        {"172.31.255.255", true},
        {"192.168.1.1", true},
        {"100.64.0.1", true},
        {"100.127.255.255", true},
        {"169.254.169.254", true},
        {"::1", true},
        {"::", true},
        {"fd12:3456::1", true},
        {"fc00::1", true},
        {"fe80::1", true},
        {"fe80::1%eth0", true},
        {"::ffff:10.0.0.1", true},
        {"::ffff:127.0.0.1", true},
        {"93.184.216.34", false},
        {"172.32.0.1", false},
        {"100.128.0.1", false},
        {"8.8.8.8", false},
        {"192.169.0.1", false},
        {"2001:db8::1", false},
        {"::ffff:8.8.8.8", false},
        {"fec0::1", false},
        {"example.com", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ip);
        // False means only that the text is no local address: a host name and the empty string
        // give false as well, so a name has to be resolved before it is asked about.
        EXPECT_EQ(net::isLocalNetworkAddress(std::string_view(c.ip)), c.local);
    }
}

// A request still out when the process state is reset (between tests) must never reach
// the blocks of the test that started it.
TEST_F(HttpClientTest, ResetDropsCompletionsOfEarlierRequests) {
    nettest::LoopbackServer server;
    server.server().Post("/slow", [&](const httplib::Request&, httplib::Response& res) {
        gate.wait();
        res.set_content("late", "text/plain");
    });
    server.start();
    nettest::Gate::OpenOnExit release{gate};
    // The blocks point at this local, so a completion that came after the test had returned would
    // write into a dead stack frame.
    RequestOutcome outcome;
    RequestManager::manager()->POST(server.url("/slow"), outcome.success(), outcome.failure());
    // The request must already be at the server, so that the reset falls between its start and its
    // answer.
    ASSERT_TRUE(gate.waitForWaiting(1));
    base::resetForTests();
    gate.open();
    ASSERT_TRUE(waitFor([&] { return gate.waiting() == 0; }, kCrossThreadLimit));
    // As in the cancel test, the loop runs so that a completion that had survived would have its
    // chance to show.
    base::RunLoop::main().runFor(0.1);
    // Unlike cancel(), the reset calls neither block, not even the failure one.
    EXPECT_FALSE(outcome.done());
}

}  // namespace
