/*
 * Acts as a blocking protocol client over one peer: requests go out under a running id, and
 * answers are picked from the stream by frame type. ack(), push() and query() read through next(),
 * which searches kept_ before the connection and parks frames of other types there, so a push that
 * overtakes an acknowledgement is not lost. Missing answers are recorded as gtest failures and
 * come back as default values, so the calling test continues.
 */
#include "tests/sandbox/MessagingTestClient.h"

#include <nlohmann/json.hpp>

#include "sandbox/payloads.pb.h"

namespace sandbox::testing {

MessagingTestClient::MessagingTestClient(int port, const std::string& token) : peer_(port) {
    peer_.sendFrame(im::kConnect, 2, connectBody("device", "appkey", token));
    const auto answer = peer_.nextFrame();
    // A missing answer, another frame type or a nonzero status leaves this false without failing
    // the test; callers check signedIn().
    signedIn_ = answer && answer->type == im::kConnAck && ImBodyReader(answer->body).u16() == 0;
}

uint16_t MessagingTestClient::publish(const std::string& topic, const std::string& target,
                                      const std::string& payload, uint8_t qos) {
    // Publishes and queries share the counter, so the first request of either kind gets id 1.
    const uint16_t id = ++nextId_;
    peer_.sendFrame(im::kPublish, qos, requestBody(topic, target, id, payload));
    return id;
}

Ack MessagingTestClient::send(const std::string& topic, const std::string& target,
                              const std::string& payload) {
    const uint16_t id = publish(topic, target, payload);
    Ack answer = ack();
    // ack() takes the oldest PUBACK, so one left over from an earlier publish() shows up here as a
    // mismatch.
    EXPECT_EQ(answer.id, id);
    return answer;
}

Answer MessagingTestClient::query(const std::string& topic, const std::string& target,
                                  const std::string& payload) {
    const uint16_t id = ++nextId_;
    peer_.sendFrame(im::kQuery, 1, requestBody(topic, target, id, payload));
    const auto frame = next(im::kQueryAck);
    // The default status is kNoAnswer, so a missing answer cannot pass for success, which is 0.
    if (!frame) return {};
    ImBodyReader body(frame->body);
    EXPECT_EQ(body.u16(), id);
    body.u32();
    Answer answer;
    answer.status = body.u16();
    answer.payload = body.rest();
    return answer;
}

std::string demoTalkText(const std::string& text, const std::string& classname) {
    vexaro::UpStreamMessage message;
    message.set_classname(classname);
    message.set_sessionid(3);
    // The content is itself JSON inside the protobuf field: "hi" becomes {"content":"hi"}, with
    // quotes in the text escaped by dump().
    message.set_content(nlohmann::json{{"content", text}}.dump());
    return message.SerializeAsString();
}

vexaro::HistoryMessagesOuput MessagingTestClient::pull(int64_t syncTime) {
    vexaro::SyncRequestMsg request;
    request.set_synctime(syncTime);
    request.set_ispolling(0);
    request.set_ispull(0);
    const auto answer = query("pullMsg", "", request.SerializeAsString());
    EXPECT_EQ(answer.status, 0);
    return decoded<vexaro::HistoryMessagesOuput>(answer.payload);
}

Ack MessagingTestClient::ack() {
    const auto frame = next(im::kPubAck);
    if (!frame) return {};
    ImBodyReader body(frame->body);
    Ack ack;
    ack.id = body.u16();
    ack.seconds = body.u32();
    ack.status = body.u16();
    ack.millis = body.u16();
    ack.uid = body.text();
    ack.duplicate = frame->duplicate;
    return ack;
}

Push MessagingTestClient::push() {
    const auto frame = next(im::kPublish);
    if (!frame) return {};
    ImBodyReader body(frame->body);
    // These leading fields are not reported, but must be passed over to reach the topic.
    body.skip(8);
    body.u32();
    Push push;
    push.topic = body.text();
    push.target = body.text();
    push.id = body.u16();
    push.qos = frame->qos;
    push.duplicate = frame->duplicate;
    push.payload = body.rest();
    return push;
}

vexaro::NotifyMsg MessagingTestClient::notice() {
    const Push frame = push();
    EXPECT_EQ(frame.topic, "s_ntf");
    return decoded<vexaro::NotifyMsg>(frame.payload);
}

std::optional<uint8_t> MessagingTestClient::peekType() {
    // Kept frames arrived before anything still unread, so the front one is the next in arrival
    // order.
    if (kept_.empty()) {
        auto frame = peer_.nextFrame();
        if (!frame) return std::nullopt;
        kept_.push_back(std::move(*frame));
    }
    return kept_.front().type;
}

bool MessagingTestClient::silent() {
    // A kept frame counts as noise at once; only with none left does the call wait for new ones.
    auto frame = kept_.empty() ? peer_.nextFrame(0.3) : std::optional<ImFrame>(kept_.front());
    if (frame) ADD_FAILURE() << "unexpected frame of type " << int(frame->type);
    return !frame;
}

std::optional<ImFrame> MessagingTestClient::next(uint8_t type) {
    for (auto it = kept_.begin(); it != kept_.end(); ++it) {
        if (it->type != type) continue;
        // Moved out first, because erase() destroys the element.
        ImFrame frame = std::move(*it);
        kept_.erase(it);
        return frame;
    }
    // The wait starts anew for each frame, so frames of other types prolong it.
    while (auto frame = peer_.nextFrame()) {
        if (frame->type == type) return frame;
        kept_.push_back(std::move(*frame));
    }
    ADD_FAILURE() << "no frame of type " << int(type);
    return std::nullopt;
}

}  // namespace sandbox::testing
