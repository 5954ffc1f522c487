/*
 * Runs the call contents, the hub that takes them and the facade that looks up users through one
 * signalling flow. Contents are encoded and decoded as JSON, then wrapped by received() and handed
 * to the hub, whose return value tells whether it consumed the message. The hub and the facade are
 * shared singletons that keep their user id, provider and cache between calls, so the steps inside
 * each test build on one another and cannot be reordered.
 */
#include "im/kit/services/VXVoIPMessageCenter.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "im/client/VXMessage.h"
#include "im/client/VXTextMessage.h"
#include "im/client/VXUserInfo.h"
#include "im/kit/core/VXIM.h"
#include "im/kit/core/VXUserInfoCache.h"
#include "im/kit/services/VXVoIPMessages.h"
#include "platform/base/NotificationCenter.h"

namespace {

// A content that encodes to nothing becomes JSON null here, so the comparison fails instead of the
// parser throwing.
nlohmann::json bodyOf(const VXMessageContent& content) {
    return nlohmann::json::parse(content.encode().value_or("null"));
}

// The conversation and the sender carry the same id, as in a private chat with the caller. Null
// content is allowed, which the hub test uses.
std::shared_ptr<VXMessage> received(std::shared_ptr<VXMessageContent> content) {
    auto message = std::make_shared<VXMessage>(VXConversationTypePrivate, "561207", VXMessageDirectionReceive, 0,
                                               std::move(content));
    message->senderUserId = "561207";
    return message;
}

TEST(VXVoIPMessagesTest, CallContentsDecodeNumbersFromEitherFormAndEncodeAsSpecified) {
    VXVoIPCallMessage call;
    // The port arrives as the string "4000" and no control port is given, so one input covers both
    // the text form and the missing key, which must read as 0.
    call.decodeWithData(R"({"sessionId":"s1","ip":"10.0.0.2","remoteTransferPort":"4000","toId":"238514",)"
                        R"("toUserName":"","fromId":"561207","fromUserName":""})");
    EXPECT_EQ(call.sessionId, "s1");
    EXPECT_EQ(call.port, 4000);
    EXPECT_EQ(call.controlPort, 0);
    EXPECT_EQ(call.fromId, "561207");
    // The port goes out as a JSON number even though it came in as a string.
    EXPECT_EQ(bodyOf(call)["remoteTransferPort"], 4000);
    EXPECT_FALSE(bodyOf(call).contains("user"));

    VXVoIPCallMessage broken;
    // Text that is no JSON must leave the fields at their defaults rather than throw.
    broken.decodeWithData(std::string("not json"));
    EXPECT_EQ(broken.sessionId, std::nullopt);
    EXPECT_EQ(broken.port, 0);

    struct Case {
        std::optional<std::string> toId;
        uint64_t finishState;
        const char* body;
    } finishes[] = {{std::nullopt, 1, "{}"}, {"u1", 0, R"({"finish_state":0,"toId":"u1"})"}};
    // State 1 leaves no key in the body while 0 is written out, the reverse of skipping zeros. An
    // unset toId is left out as well.
    for (const auto& c : finishes) {
        VXVoIPFinishMessage finish;
        finish.toId = c.toId;
        finish.finishState = c.finishState;
        EXPECT_EQ(bodyOf(finish), nlohmann::json::parse(c.body));
    }
    // A finish has no text for the conversation list, unlike a call and an accept.
    EXPECT_EQ(VXVoIPFinishMessage().conversationDigest(), std::nullopt);
    EXPECT_NE(VXVoIPCallMessage().conversationDigest(), std::nullopt);
    EXPECT_NE(VXVoIPAcceptMessage().conversationDigest(), std::nullopt);
    for (auto flag : {VXVoIPCallMessage::persistentFlag(), VXVoIPAcceptMessage::persistentFlag(),
                      VXVoIPFinishMessage::persistentFlag()}) {
        EXPECT_EQ(flag, 0u);
    }
    auto accept = VXVoIPAcceptMessage::messageWithProperties({{"toId", "561207"}});
    EXPECT_EQ(accept->toId, "561207");
}

// Completes before returning, so a test can read the looked-up user right after the call that
// asked for it. The recorded ids show who was asked for and in which order.
struct CallerInfoProvider : VXVoIPUserInfoProvider {
    void getVoIPUserInfoWithUserId(const std::string& userId, VoIPUserInfoCompletion completion) override {
        asked.push_back(userId);
        completion(std::make_shared<VXUserInfo>(userId, "王经理", std::nullopt));
    }
    std::vector<std::string> asked;
};

TEST(VXVoIPMessageCenterTest, TakesExactlyTheThreeCallContentsAndAsksForTheOtherParty) {
    auto& hub = VXVoIPMessageCenter::sharedInstance();
    // The signed-in user is the callee of the message below, which makes fromId, 561207, the other
    // party to look up.
    hub.setCurrentUserId("238514");
    auto provider = std::make_shared<CallerInfoProvider>();
    hub.setUserInfoProvider(provider);
    std::vector<bool> running;
    // Only the address of this variable matters: it identifies the observer for removal at the
    // end.
    int owner = 0;
    base::NotificationCenter::defaultCenter().addObserver(&owner, kVoIPRunningStateNotification,
                                                          [&](const base::Notification& n) {
                                                              running.push_back(*n.objectAs<bool>());
                                                          });

    auto call = std::make_shared<VXVoIPCallMessage>();
    call->fromId = "561207";
    call->toId = "238514";
    EXPECT_TRUE(hub.filterAndDispatchVoIPMessage(received(call)));
    EXPECT_EQ(provider->asked, (std::vector<std::string>{"561207"}));
    EXPECT_EQ(hub.lastLookedUpUserInfo()->name(), "王经理");
    EXPECT_TRUE(hub.shouldShowIncomingCall());
    // The finish is consumed too, and it withdraws the incoming call that the first message
    // raised.
    EXPECT_TRUE(hub.filterAndDispatchVoIPMessage(received(std::make_shared<VXVoIPFinishMessage>())));
    EXPECT_FALSE(hub.shouldShowIncomingCall());
    EXPECT_TRUE(hub.filterAndDispatchVoIPMessage(received(std::make_shared<VXVoIPAcceptMessage>())));
    EXPECT_FALSE(hub.isRunning());  // no outgoing call on screen to accept
    // None of the three messages changed the running state, so no notification was posted.
    EXPECT_TRUE(running.empty());

    // False hands the message back to the caller. Other content, missing content and a missing
    // message are all refused this way.
    EXPECT_FALSE(hub.filterAndDispatchVoIPMessage(received(VXTextMessage::messageWithContent("你好"))));
    EXPECT_FALSE(hub.filterAndDispatchVoIPMessage(received(nullptr)));
    EXPECT_FALSE(hub.filterAndDispatchVoIPMessage(nullptr));

    hub.startOutgoingVoIPCallWithCallId("238514");
    EXPECT_EQ(provider->asked, (std::vector<std::string>{"561207", "238514"}));
    // The observer captures the local vector by reference, so it must be gone before the test
    // returns.
    base::NotificationCenter::defaultCenter().removeObserver(&owner);
}

// Answers at once with no user, so an answer of "none" can be told from no answer at all.
struct Names : VXIMUserInfoDataSource {
    void getUserInfoWithUserId(const std::string& userId, Completion completion) override {
        asked.push_back(userId);
        completion(nullptr);
    }
    std::vector<std::string> asked;
};

TEST(VXVoIPMessageCenterTest, TheFacadeAnswersTheHubFromItsCacheElseFromTheApp) {
    auto& im = VXIM::sharedVXIM();
    std::vector<std::string> answers;
    auto note = [&](std::shared_ptr<VXUserInfo> info) { answers.push_back(info ? info->name() : "none"); };

    im.getVoIPUserInfoWithUserId("561207", note);  // no cache entry, no data source: no answer
    EXPECT_TRUE(answers.empty());

    auto names = std::make_shared<Names>();
    im.setUserInfoDataSource(names);
    im.getVoIPUserInfoWithUserId("561207", note);
    EXPECT_EQ(answers, (std::vector<std::string>{"none"}));

    im.refreshUserInfoCache(std::make_shared<VXUserInfo>("561207", "王经理", std::nullopt), "561207");
    // Counted after the refresh, so that only a question raised by the next lookup could change
    // the number.
    const auto askedBefore = names->asked.size();
    im.getVoIPUserInfoWithUserId("561207", note);
    EXPECT_EQ(answers, (std::vector<std::string>{"none", "王经理"}));
    EXPECT_EQ(names->asked.size(), askedBefore);
}

}  // namespace
