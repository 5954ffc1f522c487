/*
 * Runs the client's customer service sessions against a sandbox service and checks what the app
 * sees: handler calls, delivered messages, stored messages and the state of the session. A test
 * scripts the service, opens a session through the fixture's start(), then switches, rates or
 * stops it from the client, or has the service push an update or an end. SessionCalls turns each
 * handler call into a string, and describe() does the same for messages, so that whole sequences
 * compare as lists. What the service has received, what is stored and the off-main count build up
 * over a test, so the checks mostly compare against a value taken just before a step. Waiting has
 * a fixed order: the service's receipt, then the client's handling, then the main queue.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "im/client/VXIMClient.h"
#include "im/client/VXInformationNotificationMessage.h"
#include "im/client/VXTextMessage.h"
#include "im/client/VXUserInfo.h"
#include "platform/base/Queue.h"
#include "platform/base/RunLoop.h"
#include "sandbox/CustomerService.h"
#include "tests/im/client/SignedInClient.h"

namespace clienttest {
namespace {

constexpr const char* kService = sandbox::CustomerService::kDemoServiceId;

// What a session's handlers were called with, in order, as "success:<company>:<black>",
// "error:<code>:<text or (null)>", "mode:<mode>", "quit:<text>". Each call notes whether it
// ran on the main queue.
class SessionCalls {
  public:
    // The handlers returned here and below capture this object, so it has to outlive every session
    // that may still call them.
    VXCustomServiceSession::SuccessBlock success() {
        return [this](const VXCustomServiceConfig& config) {
            // A missing company name reads the same as an empty one; a normal opening of the demo
            // service gives "success:珠宝人才网:0".
            add("success:" + config.companyName.value_or("") + ":" + (config.isBlack ? "1" : "0"));
        };
    }
    VXCustomServiceSession::ErrorBlock error() {
        return [this](int code, const std::optional<std::string>& text) {
            // A missing text is written as "(null)", which keeps it apart from an empty one:
            // "error:1:(null)" against "error:1:".
            add("error:" + std::to_string(code) + ":" + text.value_or("(null)"));
        };
    }
    VXCustomServiceSession::ModeTypeBlock mode() {
        return [this](int mode) { add("mode:" + std::to_string(mode)); };
    }
    VXCustomServiceSession::QuitBlock quit() {
        return [this](const std::string& text) { add("quit:" + text); };
    }
    // Returns a copy made under the lock, so a test can walk the list while handlers go on adding
    // to it.
    std::vector<std::string> all() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    size_t count() const {
        std::lock_guard lock(mutex_);
        return calls_.size();
    }
    int offMain() const { return offMain_.load(); }
    // Leaves offMain_ as it is: the check at the end of a test thereby covers all its rounds,
    // including those whose calls were cleared.
    void clear() {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }

  private:
    void add(std::string call) {
        // Counted outside the lock, which is why the counter is atomic.
        if (!base::mainQueue().isCurrent()) ++offMain_;
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }
    // Mutable so that the const readers can lock it too.
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
    std::atomic<int> offMain_{0};
};

// Writes a message as one comparable string. A text with sender info gets "|id|name|portrait"
// appended, with missing parts left empty, so a sender without a portrait ends in a bare "|". A
// text without sender info has no bars at all. Content of any other class, or none, falls through
// to the object name.
std::string describe(const std::shared_ptr<VXMessage>& message) {
    const auto& content = message->content;
    if (auto text = std::dynamic_pointer_cast<VXTextMessage>(content)) {
        const auto& user = text->getSenderUserInfo();
        return "text:" + text->content.value_or("") +
               (user ? "|" + user->userId().value_or("") + "|" + user->storedName().value_or("") + "|" +
                           user->portraitUri().value_or("")
                     : "");
    }
    if (auto notice = std::dynamic_pointer_cast<VXInformationNotificationMessage>(content))
        return "notice:" + notice->message.value_or("");
    return "other:" + message->objectName.value_or("");
}

// Fixture that joins a signed-in client to the sandbox service. Tests open sessions with start(),
// then call settle() after a step that makes the client send something, or settlePush() after one
// that only the service sends.
class CustomServiceTest : public SignedInClientTest {
  protected:
    void SetUp() override {
        SignedInClientTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it is checked here
        // before going on with a half-built fixture.
        if (HasFatalFailure()) return;
        // Installed before signing in, so the service is in place by the time the client connects.
        service_.install(server_);
        signIn();
    }

    // Starts a session of the demo service with the script (forgetting earlier handler calls
    // and deliveries) and waits until its answer to the
    // hand-shake (and to the change request it may lead to) has been handled.
    void start(const sandbox::CustomerService::Script& script, bool withErrorHandler = true) {
        // The script must be set before the hand-shake goes out, since it decides the answer.
        service_.setScript(script);
        calls_.clear();
        received_->clear();
        // Both totals are taken before the call. Read afterwards, they could already include this
        // session's contents, and the wait for one more would then time out.
        const size_t shakes = sent("VX:CsHs");
        const size_t requests = sent("VX:CSCha");
        client().startCustomService(kService, calls_.success(), withErrorHandler ? calls_.error() : nullptr,
                                    calls_.mode(), calls_.quit());
        settle("VX:CsHs", shakes + 1);
        const bool asksForAgent = script.handShakeAccepted && !script.blacklisted && script.notAutoCha &&
                                  script.serviceType != 1 && script.serviceType != 3;
        // Types 1 and 3 greet with the robot instead of asking for an agent, and a refused or
        // blacklisted hand-shake asks for nothing. Waiting for a change request in those cases
        // would run into the timeout.
        if (asksForAgent) settle("VX:CSCha", requests + 1);
    }
    // Waits until the service has received count contents of the name, then until the client
    // has handled what the service sent back and the handlers on the main queue ran.
    void settle(const std::string& objectName, size_t count) {
        // The count is a total since the service was set up, not a number of new contents, so
        // callers pass an earlier total plus one. The order matters: the barrier is only useful
        // once the service has the content, and the main loop is drained last because the client's
        // handling is what queues the handlers.
        ASSERT_TRUE(kqx::testing::waitFor([&] { return sent(objectName) >= count; }));
        barrier();
        base::RunLoop::main().runUntilIdle();
    }
    // After a push of the service: the client has handled it and the handlers ran.
    void settlePush() {
        // There is no content to count here, as the push itself makes the service receive nothing.
        barrier();
        base::RunLoop::main().runUntilIdle();
    }
    // Counts over the whole test; start() does not reset it.
    size_t sent(const std::string& objectName) const {
        const auto all = service_.received();
        return static_cast<size_t>(std::count_if(all.begin(), all.end(), [&](const auto& received) {
            return received.objectName == objectName;
        }));
    }
    // The conversation as stored, oldest first.
    std::vector<std::string> stored() const {
        std::vector<std::string> found;
        if (auto messages = client().getLatestMessages(VXConversationTypeCustomerService, kService, 50)) {
            // The client returns the newest first, hence the reverse walk. At most 50 messages are
            // read, so comparisons of sizes hold only while a test stores fewer than that. A
            // failed query reads as an empty conversation.
            for (auto it = messages->rbegin(); it != messages->rend(); ++it) found.push_back(describe(*it));
        }
        return found;
    }
    std::vector<std::string> delivered() const {
        std::vector<std::string> found;
        // Covers deliveries since the last start(), which clears them, and skips those of other
        // conversation types.
        for (const auto& delivery : received_->all()) {
            if (delivery.message->conversationType == VXConversationTypeCustomerService)
                found.push_back(describe(delivery.message));
        }
        return found;
    }
    // The id as the service knows it, to be compared with the one the client holds; empty if the
    // service has no session for the user.
    std::string sessionId() const { return service_.sessionOf(kUser).value_or(""); }

    sandbox::CustomerService service_;
    SessionCalls calls_;
};

long countOf(const std::vector<std::string>& list, const std::string& item) {
    return std::count(list.begin(), list.end(), item);
}

// The robot's greeting in the form describe() gives it, with sender id, name and portrait.
const char* kGreeting = "text:您好，我是小珠，请问有什么可以帮您？|kf-jewellery|小珠|http://127.0.0.1/portraits/robot.png";

TEST_F(CustomServiceTest, TheHandShakeOpensTheSessionByServiceType) {
    struct Case {
        int type;
        bool notAutoCha;
        std::vector<std::string> calls;
        bool greeting;
        size_t changeRequests;
    };
    // The calls show the opening mode for each type: 1 gives mode 1, 3 gives mode 3, and both 2
    // and 4 give mode 2. Only 2 and 4 react to notAutoCha.
    const std::vector<Case> cases = {
        {1, false, {"success:珠宝人才网:0", "mode:1"}, true, 0},
        {2, false, {"success:珠宝人才网:0", "mode:2"}, false, 0},
        {3, false, {"success:珠宝人才网:0", "mode:3"}, true, 0},
        // The robot types greet instead of asking for an agent.
        {3, true, {"success:珠宝人才网:0", "mode:3"}, true, 0},
        {4, false, {"success:珠宝人才网:0", "mode:2"}, false, 0},
        // Asked at once; the agent's acceptance reports the human mode again.
        {4, true, {"success:珠宝人才网:0", "mode:2", "mode:2"}, false, 1},
        {2, true, {"success:珠宝人才网:0", "mode:2", "mode:2"}, false, 1},
    };
    // Summed over the rounds because sent() is never reset: it stays 0 for the first five cases,
    // then goes to 1 and 2.
    size_t changeRequests = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + (c.notAutoCha ? " notAutoCha" : ""));
        // Messages of earlier rounds stay stored, so each round checks the growth and not the
        // total.
        const size_t storedBefore = stored().size();
        const long greetingsBefore = countOf(stored(), kGreeting);
        sandbox::CustomerService::Script script;
        script.serviceType = c.type;
        script.notAutoCha = c.notAutoCha;
        // An agent's greeting is an ordinary text (TextsPassAndControlContentsAreNeverStored).
        script.agentGreets = false;
        start(script);
        EXPECT_EQ(calls_.all(), c.calls);
        changeRequests += c.changeRequests;
        EXPECT_EQ(sent("VX:CSCha"), changeRequests);

        const auto session = client().customServiceSession(kService);
        ASSERT_TRUE(session);
        EXPECT_EQ(session->type, c.type);
        EXPECT_EQ(session->cid, sessionId());
        EXPECT_EQ(session->uid, std::string("csu-") + kUser);
        EXPECT_EQ(session->pid, std::string("pid-") + kService);
        EXPECT_FALSE(session->isQuited);

        // The greeting is a stored, read message from the robot, handed on as received.
        const auto now = stored();
        EXPECT_EQ(now.size(), storedBefore + (c.greeting ? 1 : 0));
        EXPECT_EQ(countOf(now, kGreeting), greetingsBefore + (c.greeting ? 1 : 0));
        if (c.greeting) {
            // Exactly one delivery, as start() cleared those of the round before.
            EXPECT_EQ(delivered(), std::vector<std::string>{kGreeting});
            const auto handed = received_->all().back();
            EXPECT_EQ(handed.left, 0);
            EXPECT_GT(handed.message->messageId, 0);
            EXPECT_EQ(handed.message->receivedStatus, VXReceivedStatusRead);
            EXPECT_EQ(handed.message->messageDirection, VXMessageDirectionReceive);
            // Read back from storage as well, since the copy handed to the listener could differ
            // from the stored one.
            auto latest = client().getLatestMessages(VXConversationTypeCustomerService, kService, 1);
            ASSERT_TRUE(latest && latest->size() == 1);
            EXPECT_EQ((*latest)[0]->messageDirection, VXMessageDirectionReceive);
            EXPECT_EQ((*latest)[0]->senderUserId, kService);
            EXPECT_EQ((*latest)[0]->receivedStatus, VXReceivedStatusRead);
        } else {
            EXPECT_TRUE(delivered().empty());
        }
    }
    EXPECT_EQ(calls_.offMain(), 0);
    // Three of the seven rounds stored a greeting; each was stored as read, so nothing counts as
    // unread.
    EXPECT_EQ(client().getUnreadCount(VXConversationTypeCustomerService, kService), 0);
}

// A failed or blacklisted hand-shake is never taken as a success: with an error handler it is
// reported with its text; without one nothing at all is called.
TEST_F(CustomServiceTest, AFailedOrBlacklistedHandShakeIsNeverASuccess) {
    struct Case {
        const char* name;
        bool accepted;
        std::string failure;
        bool black;
        bool errorHandler;
        std::vector<std::string> calls;
    };
    // Code 0 is a refused hand-shake and code 1 a blacklisted user. In the blacklisted cases the
    // service does accept the hand-shake, so acceptance alone must not count as success.
    const std::vector<Case> cases = {
        {"failed, no text", false, "", false, true, {"error:0:连接客服失败!"}},
        {"failed with text", false, "服务维护中", false, true, {"error:0:服务维护中"}},
        {"blacklisted", true, "", true, true, {"error:1:你已被加入黑名单"}},
        {"failed, no error handler", false, "", false, false, {}},
        {"blacklisted, no error handler", true, "", true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sandbox::CustomerService::Script script;
        script.handShakeAccepted = c.accepted;
        script.failureMessage = c.failure;
        script.blacklisted = c.black;
        start(script, c.errorHandler);
        EXPECT_EQ(calls_.all(), c.calls);
        // No greeting, no change request, no session identifiers taken.
        EXPECT_TRUE(delivered().empty());
        // The session object exists even so, but holds no id and keeps type 0, because nothing was
        // taken from the answer.
        const auto session = client().customServiceSession(kService);
        ASSERT_TRUE(session);
        EXPECT_EQ(session->cid, std::nullopt);
        EXPECT_EQ(session->type, 0);
    }
    EXPECT_EQ(sent("VX:CSCha"), 0u);
    EXPECT_EQ(calls_.offMain(), 0);
}

TEST_F(CustomServiceTest, AHandShakeThatCannotBeSentIsReportedAndLeavesTheSession) {
    // Signed out first, so the hand-shake cannot leave the client. start() would not work here: it
    // waits for the service to receive one.
    client().disconnect();
    ASSERT_TRUE(WaitForStatus(VXConnectionStatusSignedOut));
    client().startCustomService(kService, calls_.success(), calls_.error(), calls_.mode(), calls_.quit());
    ASSERT_TRUE(kqx::testing::waitFor([&] { return calls_.count() >= 1; }));
    const auto calls = calls_.all();
    ASSERT_EQ(calls.size(), 1u);
    // The code itself is left open. These checks ask for the "error:" prefix, a code and text
    // other than "0:(null)", and a missing text after the last colon; together they require a code
    // that isn't 0.
    EXPECT_EQ(calls[0].rfind("error:", 0), 0u) << calls[0];
    EXPECT_NE(calls[0], "error:0:(null)");
    EXPECT_EQ(calls[0].substr(calls[0].rfind(':')), ":(null)");
    // Waited for separately, so the test does not depend on whether the session is left before or
    // after the error handler runs.
    ASSERT_TRUE(kqx::testing::waitFor([&] {
        const auto session = client().customServiceSession(kService);
        return session && session->isQuited;
    }));
    EXPECT_EQ(calls_.offMain(), 0);
}

TEST_F(CustomServiceTest, ChangeResultsDependOnTheSessionType) {
    struct Case {
        const char* name;
        int type;
        bool agentsFree;
        bool blocked;
        std::vector<std::string> modes;  // after the switch
        int typeAfter;
        std::vector<std::string> newlyStored;
    };
    // With no agent free the type decides: 4 falls back to the robot, which greets, and the
    // session becomes type 3; 2 reports mode 0; 3 stays with the robot and calls nothing. A
    // blocked user gets a stored notice but no mode call.
    const std::vector<Case> cases = {
        {"agent takes it", 3, true, false, {"mode:2"}, 3, {}},
        {"human first, no agent: the robot", 4, false, false, {"mode:3"}, 3, {kGreeting}},
        {"human only, no agent", 2, false, false, {"mode:0"}, 2, {}},
        {"robot first, no agent", 3, false, false, {}, 3, {}},
        {"blocked", 1, true, true, {}, 1, {"notice:你已被拉黑"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sandbox::CustomerService::Script script;
        script.serviceType = c.type;
        script.agentsFree = c.agentsFree;
        script.blockOnSwitch = c.blocked;
        script.agentGreets = false;
        start(script);
        // Taken after start(), so the calls of the hand-shake are cut off below and only those
        // caused by the switch are compared.
        const size_t callsBefore = calls_.count();
        const auto storedBefore = stored();
        const size_t requests = sent("VX:CSCha");
        client().switchToHumanMode(kService);
        settle("VX:CSCha", requests + 1);

        const auto calls = calls_.all();
        EXPECT_EQ(std::vector<std::string>(calls.begin() + static_cast<long>(callsBefore), calls.end()), c.modes);
        EXPECT_EQ(client().customServiceSession(kService)->type, c.typeAfter);
        const auto now = stored();
        EXPECT_EQ(now.size(), storedBefore.size() + c.newlyStored.size());
        // Compared with the count before, as the same item may be left from an earlier round: the
        // type 3 round has stored one greeting, so the fallback of type 4 takes the count from 1
        // to 2.
        for (const std::string& item : c.newlyStored) EXPECT_EQ(countOf(now, item), countOf(storedBefore, item) + 1);
        // The request carried the session's identifiers.
        const auto request = nlohmann::json::parse(service_.received().back().content);
        // The change request is the last content the service received, because the client sends
        // nothing more in answer to its result.
        EXPECT_EQ(request.value("sid", ""), sessionId());
        EXPECT_EQ(request.value("uid", ""), std::string("csu-") + kUser);
    }
    EXPECT_EQ(calls_.offMain(), 0);
}

TEST_F(CustomServiceTest, UpdatesReportTheModeAndTakeOverTheSessionId) {
    struct Case {
        int type;
        int status;
        std::vector<std::string> modes;
    };
    // Status 1 means the robot, and the mode depends on the type: 3 for types 3 and 4, which can
    // offer an agent, and 1 for types 1 and 2. Status 2 gives mode 2 and status 3 gives mode 0.
    // The unknown status 7 calls nothing, yet its session id is still taken over.
    const std::vector<Case> cases = {
        {4, 1, {"mode:3"}}, {3, 1, {"mode:3"}}, {2, 1, {"mode:1"}}, {1, 1, {"mode:1"}},
        {3, 2, {"mode:2"}}, {3, 3, {"mode:0"}}, {3, 7, {}},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " status " + std::to_string(c.status));
        sandbox::CustomerService::Script script;
        script.serviceType = c.type;
        start(script);
        const size_t callsBefore = calls_.count();
        // A new id each round, from "sid-moved-1" to "sid-moved-7", so an id left from an earlier
        // round cannot pass the check.
        const std::string newId = "sid-moved-" + std::to_string(++round);
        ASSERT_EQ(service_.sendUpdate(kUser, c.status, newId), 1);
        settlePush();
        const auto calls = calls_.all();
        EXPECT_EQ(std::vector<std::string>(calls.begin() + static_cast<long>(callsBefore), calls.end()), c.modes);
        EXPECT_EQ(client().customServiceSession(kService)->cid, newId);
    }
    // An update without a session id keeps the one the session has.
    ASSERT_EQ(service_.sendUpdate(kUser, 2, std::nullopt), 1);
    settlePush();
    EXPECT_EQ(client().customServiceSession(kService)->cid, "sid-moved-" + std::to_string(round));
    EXPECT_EQ(calls_.offMain(), 0);
}

TEST_F(CustomServiceTest, TheServiceEndsOnlyItsOwnLiveSession) {
    sandbox::CustomerService::Script script;
    script.serviceType = 2;
    start(script);
    // Kept now, since the ends below must name this session to take effect.
    const std::string sid = sessionId();
    const auto storedBefore = stored();

    // Another session's end is swallowed: nothing called, stored, sent or changed.
    ASSERT_EQ(service_.sendEnd(kUser, 0, std::string("别的会话"), std::string("sid-other")), 1);
    settlePush();
    EXPECT_EQ(calls_.all(), (std::vector<std::string>{"success:珠宝人才网:0", "mode:2"}));
    EXPECT_EQ(stored(), storedBefore);
    EXPECT_FALSE(client().customServiceSession(kService)->isQuited);

    // Code 1: the robot with the offer of an agent; a text is shown first.
    ASSERT_EQ(service_.sendEnd(kUser, 1, std::string("客服已下线"), sid), 1);
    settlePush();
    EXPECT_EQ(calls_.all().back(), "mode:3");
    EXPECT_EQ(countOf(stored(), "notice:客服已下线"), 1);
    EXPECT_FALSE(client().customServiceSession(kService)->isQuited);

    // Code 0 without a text: the quit handler gets the standard text and the session is left.
    const size_t leaves = sent("VX:CsSp");
    ASSERT_EQ(service_.sendEnd(kUser, 0, std::nullopt, sid), 1);
    settle("VX:CsSp", leaves + 1);
    EXPECT_EQ(calls_.all().back(), "quit:客服会话已结束!");
    const auto session = client().customServiceSession(kService);
    EXPECT_TRUE(session->isQuited);
    // Leaving drops all four handlers, so the session no longer holds what they captured.
    EXPECT_FALSE(session->modeTypeBlock || session->quitBlock || session->successBlock || session->errorBlock);
    EXPECT_EQ(nlohmann::json::parse(service_.received().back().content).value("sid", ""), sid);

    // Later ends of the left session change nothing.
    const size_t callsAfter = calls_.count();
    // The id still matches here; it is the quit state of the session that makes the client ignore
    // this end.
    ASSERT_EQ(service_.sendEnd(kUser, 0, std::string("再见"), sid), 1);
    settlePush();
    EXPECT_EQ(calls_.count(), callsAfter);
    EXPECT_EQ(countOf(stored(), "notice:再见"), 0);

    // A new session ended with a text: stored, then given to the quit handler.
    start(script);
    ASSERT_EQ(service_.sendEnd(kUser, 0, std::string("感谢咨询"), sessionId()), 1);
    // Two more than at the start: the leave of the first session and that of this one.
    settle("VX:CsSp", leaves + 2);
    EXPECT_EQ(calls_.all().back(), "quit:感谢咨询");
    EXPECT_EQ(countOf(stored(), "notice:感谢咨询"), 1);
    EXPECT_EQ(calls_.offMain(), 0);
}

TEST_F(CustomServiceTest, RatingsCarryTheSessionsIdentifiers) {
    sandbox::CustomerService::Script script;
    start(script);
    const std::string sid = sessionId();
    client().evaluateCustomServiceRobotValueSuggest(kService, true, std::string("很好"));
    client().evaluateCustomServiceKnownledgeIdRobotValue(kService, "k-17", false);
    client().evaluateCustomServiceHumanValueSuggest(kService, 4, std::nullopt);
    ASSERT_TRUE(kqx::testing::waitFor([&] { return service_.evaluations().size() == 3; }));
    const std::string uid = std::string("csu-") + kUser;
    const std::string pid = std::string("pid-") + kService;
    // Compares the order too, so ratings must arrive as they were made. The robot's have type "0"
    // and carry the answer in isresolve; the agent's has type "1" and carries its 4 in source. The
    // knowledge rating puts the entry's id in sid and has no uid or pid. A missing suggestion is
    // sent as an empty text.
    EXPECT_EQ(service_.evaluations(),
              (std::vector<nlohmann::json>{
                  {{"uid", uid}, {"sid", sid}, {"pid", pid}, {"source", 0}, {"suggest", "很好"}, {"isresolve", 1},
                   {"type", "0"}},
                  {{"sid", "k-17"}, {"source", 0}, {"suggest", ""}, {"isresolve", 0}, {"type", "0"}},
                  {{"uid", uid}, {"sid", sid}, {"pid", pid}, {"source", 4}, {"suggest", ""}, {"isresolve", 0},
                   {"type", "1"}},
              }));
    // Without a session the ratings still go, with no identifiers.
    client().evaluateCustomServiceHumanValueSuggest("kf-unknown", 2, std::string("ok"));
    client().switchToHumanMode("kf-unknown");
    client().stopCustomeService("kf-unknown");
    // None of the three calls may create a session for an id that never had one.
    EXPECT_FALSE(client().customServiceSession("kf-unknown"));
}

// Texts are ordinary messages: answered by the robot or the agent, stored and delivered; none
// of the control contents of a whole session is ever stored or delivered.
TEST_F(CustomServiceTest, TextsPassAndControlContentsAreNeverStored) {
    sandbox::CustomerService::Script script;
    script.serviceType = 3;
    start(script);
    // The robot's greeting was already delivered during start(), so the wait is for one delivery
    // more than that.
    const size_t before = received_->count();
    client().sendMessage(VXConversationTypeCustomerService, std::string(kService),
                         VXTextMessage::messageWithContent("戒指尺寸"), std::nullopt, nullptr, nullptr);
    ASSERT_TRUE(kqx::testing::waitFor([&] { return received_->count() > before; }));
    // Builds the expected answer in describe()'s form; it ends in "|" because these senders have
    // no portrait, unlike the one in the greeting.
    const auto answer = [](const char* text, bool agent) {
        return "text:" + sandbox::CustomerService::answerTo(text, agent).text + "|kf-jewellery|" +
               (agent ? "客服小王" : "小珠") + "|";
    };
    EXPECT_EQ(delivered().back(), answer("戒指尺寸", false));

    client().switchToHumanMode(kService);
    // The plain total of 1 is enough, as a type 3 session sent no change request while opening.
    settle("VX:CSCha", 1);
    EXPECT_TRUE(service_.agentServes(kUser));
    // The agent greets on taking the session, then answers.
    const std::string greeting =
        "text:" + sandbox::CustomerService::agentGreeting("客服小王") + "|kf-jewellery|客服小王|";
    ASSERT_TRUE(kqx::testing::waitFor([&] { return countOf(delivered(), greeting) == 1; }));
    // Taken only after the agent's greeting has arrived; otherwise the greeting could end the next
    // wait and be mistaken for the answer.
    const size_t beforeAgent = received_->count();
    client().sendMessage(VXConversationTypeCustomerService, std::string(kService),
                         VXTextMessage::messageWithContent("想换18K"), std::nullopt, nullptr, nullptr);
    ASSERT_TRUE(kqx::testing::waitFor([&] { return received_->count() > beforeAgent; }));
    EXPECT_EQ(delivered().back(), answer("想换18K", true));

    // Adds the remaining kinds of control content, an update and a leave, so that the checks below
    // cover a whole session.
    ASSERT_EQ(service_.sendUpdate(kUser, 1, std::nullopt), 1);
    client().notifyCustomService(kService, "仅显示", false);
    client().stopCustomeService(kService);
    settle("VX:CsSp", 1);

    const auto messages = client().getLatestMessages(VXConversationTypeCustomerService, kService, 50);
    ASSERT_TRUE(messages);
    for (const auto& message : *messages) {
        const std::string name = message->objectName.value_or("");
        EXPECT_TRUE(name == "VX:TxtMsg" || name == "VX:InfoNtf") << name;
    }
    for (const auto& delivery : received_->all()) {
        const std::string name = delivery.message->objectName.value_or("");
        // Both spellings are tested because the control contents use both, as in "VX:CsHs" and
        // "VX:CSCha".
        EXPECT_TRUE(name.rfind("VX:Cs", 0) != 0 && name.rfind("VX:CS", 0) != 0) << name;
    }
    // The unsaved notice was shown, not stored.
    EXPECT_EQ(countOf(delivered(), "notice:仅显示"), 1);
    EXPECT_EQ(countOf(stored(), "notice:仅显示"), 0);
    // Only the agent's greeting and the two answers count as unread: no control content, robot
    // greeting or notice does.
    EXPECT_EQ(countOf(stored(), greeting), 1);
    // The three are the robot's answer, the agent's greeting and the agent's answer.
    EXPECT_EQ(client().getUnreadCount(VXConversationTypeCustomerService, kService), 3);
}

TEST_F(CustomServiceTest, ContentsForAnIdWithoutASessionAreTakenAndDropped) {
    // No start() comes before these pushes, so the client has no session to match them with. They
    // must neither appear as messages nor open a session.
    ASSERT_EQ(service_.sendUpdate(kUser, 2, std::string("sid-x")), 1);
    ASSERT_EQ(service_.sendEnd(kUser, 0, std::string("gone"), std::string("sid-x")), 1);
    settlePush();
    EXPECT_TRUE(delivered().empty());
    EXPECT_TRUE(stored().empty());
    EXPECT_FALSE(client().customServiceSession(kService));
}

}  // namespace
}  // namespace clienttest
