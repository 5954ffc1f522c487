#include "sandbox/CustomerService.h"

#include <map>
#include <mutex>

#include "sandbox/Clock.h"
#include "sandbox/payloads.pb.h"

namespace sandbox {
namespace {

std::string robotKnowledgeId(uint32_t serial) {
    return "kb-" + std::to_string(serial);
}

// The text of a text message's body; empty for anything else.
std::string customerServiceTextOf(const std::string& content) {
    const auto body = nlohmann::json::parse(content, nullptr, false);
    return body.is_object() && body.contains("content") && body["content"].is_string()
               ? body["content"].get<std::string>()
               : std::string();
}

bool isServiceTopic(const std::string& topic) {
    return topic == "pcMsgP" || topic == "pcMsgN" || topic == "pcMsgS";
}

struct UserSession {
    std::string sessionId;
    bool agent = false;
};

}  // namespace

struct CustomerService::State {
    explicit State(std::string id) : serviceId(std::move(id)) {}

    const std::string serviceId;
    mutable std::mutex lock;
    Script script;
    MessagingServer* server = nullptr;
    MessagingServer::PublishRoute next;
    IncreasingClock clock;
    uint32_t counter = 0;
    std::map<std::string, UserSession> sessions;  // open sessions by user
    std::vector<Received> received;
    std::vector<nlohmann::json> evaluations;

    // A message of the service to the user, as the server hands it over.
    int push(const std::string& userId, const std::string& objectName, const nlohmann::json& body) {
        vexaro::DownStreamMessage message;
        MessagingServer* target = nullptr;
        {
            std::lock_guard<std::mutex> guard(lock);
            target = server;
            message.set_datatime(clock.next());
            message.set_msgid("cs-" + std::to_string(++counter));
        }
        if (!target) return 0;
        message.set_fromuserid(serviceId);
        message.set_type(kConversationType);
        message.set_classname(objectName);
        message.set_content(body.dump());
        return target->pushToUser(userId, "s_msg", serviceId, 0, message.SerializeAsString());
    }

    // The answer to a hand-shake; opens the user's session unless it is refused.
    nlohmann::json handShake(const std::string& userId) {
        std::lock_guard<std::mutex> guard(lock);
        nlohmann::json answer = {{"status", script.handShakeAccepted ? 1 : 0}};
        if (!script.handShakeAccepted) {
            if (!script.failureMessage.empty()) answer["msg"] = script.failureMessage;
            return answer;
        }
        UserSession& session = sessions[userId];
        session.sessionId = "sid-" + userId + "-" + std::to_string(++counter);
        session.agent = script.serviceType == 2 || (script.serviceType == 4 && !script.notAutoCha);
        answer["data"] = {{"sid", session.sessionId},     {"uid", "csu-" + userId},
                          {"pid", "pid-" + serviceId},    {"companyName", script.companyName},
                          {"isblack", script.blacklisted}, {"serviceType", script.serviceType},
                          {"robotName", script.robotName}, {"robotIcon", script.robotIcon},
                          {"robotWelcome", script.robotWelcome}, {"notAutoCha", script.notAutoCha}};
        return answer;
    }

    nlohmann::json changeMode(const std::string& userId) {
        std::lock_guard<std::mutex> guard(lock);
        if (script.blockOnSwitch) return {{"code", true}, {"data", {{"status", 3}}}};
        if (!script.agentsFree) return {{"code", false}, {"msg", "暂无客服在线"}};
        const auto found = sessions.find(userId);
        if (found != sessions.end()) found->second.agent = true;
        return {{"code", true}, {"data", {{"status", 1}}}};
    }

    // The answer to a text: from the agent or the robot serving the session; none without one.
    std::optional<nlohmann::json> answerText(const std::string& userId, const std::string& content) {
        std::lock_guard<std::mutex> guard(lock);
        const auto found = sessions.find(userId);
        if (found == sessions.end()) return std::nullopt;
        const std::string text = customerServiceTextOf(content);
        const bool agent = found->second.agent;
        const std::string name = agent ? script.agentName : script.robotName;
        nlohmann::json answer{{"content", (agent ? "客服已收到：" : "机器人回复：") + text},
                              {"user", {{"id", serviceId}, {"name", name}}}};
        // The robot's answers ask to be rated, each by the knowledge entry it came from.
        if (!agent)
            answer["extra"] = nlohmann::json{{"robotEva", true}, {"sid", robotKnowledgeId(++counter)}}.dump();
        return answer;
    }

    // The end of the user's session when the text says good-bye (the service's own end, code 0).
    std::optional<nlohmann::json> farewell(const std::string& userId, const std::string& content) {
        std::lock_guard<std::mutex> guard(lock);
        const auto found = sessions.find(userId);
        if (script.farewell.empty() || found == sessions.end() ||
            customerServiceTextOf(content).find(script.farewell) == std::string::npos) {
            return std::nullopt;
        }
        nlohmann::json end = {{"code", 0}, {"cid", found->second.sessionId}};
        sessions.erase(found);
        return end;
    }

    MessagingServer::PublishReply ownReply() {
        std::lock_guard<std::mutex> guard(lock);
        const int64_t time = clock.next();
        MessagingServer::PublishReply reply;
        reply.uid = "cs-" + std::to_string(++counter);
        reply.seconds = static_cast<uint32_t>(time / 1000);
        reply.millis = static_cast<uint16_t>(time % 1000);
        return reply;
    }
};

CustomerService::CustomerService(std::string serviceId) : state_(std::make_shared<State>(std::move(serviceId))) {}
CustomerService::~CustomerService() = default;

const std::string& CustomerService::serviceId() const {
    return state_->serviceId;
}

void CustomerService::setScript(Script script) {
    std::lock_guard<std::mutex> guard(state_->lock);
    state_->script = std::move(script);
}

CustomerService::Script CustomerService::script() const {
    std::lock_guard<std::mutex> guard(state_->lock);
    return state_->script;
}

void CustomerService::install(MessagingServer& server) {
    auto state = state_;
    {
        std::lock_guard<std::mutex> guard(state->lock);
        state->server = &server;
        state->next = server.publishRoute();
    }
    server.routePublish([state](const MessagingServer::Session& session, const ImRequest& request, uint8_t qos) {
        MessagingServer::PublishRoute next;
        {
            std::lock_guard<std::mutex> guard(state->lock);
            next = state->next;
        }
        vexaro::UpStreamMessage published;
        if (!isServiceTopic(request.topic) || request.targetId != state->serviceId || session.userId.empty() ||
            !published.ParseFromString(request.payload)) {
            return next ? next(session, request, qos) : state->ownReply();
        }
        const std::string user = session.userId;
        const std::string objectName = published.classname();
        const std::string content = published.content();
        {
            std::lock_guard<std::mutex> guard(state->lock);
            state->received.push_back({user, objectName, content});
        }

        if (objectName == "VX:CsHs") {
            auto reply = state->ownReply();
            reply.after = [state, user] { state->push(user, "VX:CsHsR", state->handShake(user)); };
            return reply;
        }
        if (objectName == "VX:CSCha") {
            auto reply = state->ownReply();
            reply.after = [state, user] { state->push(user, "VX:CsChaR", state->changeMode(user)); };
            return reply;
        }
        if (objectName == "VX:CsSp") {
            std::lock_guard<std::mutex> guard(state->lock);
            state->sessions.erase(user);
        } else if (objectName == "VX:CsEva") {
            const auto body = nlohmann::json::parse(content, nullptr, false);
            std::lock_guard<std::mutex> guard(state->lock);
            state->evaluations.push_back(body.is_discarded() ? nlohmann::json() : body);
        }
        if (objectName == "VX:CsSp" || objectName == "VX:CsEva") return state->ownReply();

        // Anything else is a message of the conversation: stored on, then answered.
        auto reply = next ? next(session, request, qos) : state->ownReply();
        if (reply.status != 0) return reply;
        auto stored = std::move(reply.after);
        reply.after = [state, user, content, stored] {
            if (stored) stored();
            if (auto answer = state->answerText(user, content)) state->push(user, "VX:TxtMsg", *answer);
            if (auto end = state->farewell(user, content)) state->push(user, "VX:CsEnd", *end);
        };
        return reply;
    });
}

int CustomerService::sendUpdate(const std::string& userId, int serviceStatus,
                                const std::optional<std::string>& sessionId) {
    nlohmann::json body = {{"serviceStatus", serviceStatus}};
    if (sessionId) body["sid"] = *sessionId;
    {
        std::lock_guard<std::mutex> guard(state_->lock);
        const auto found = state_->sessions.find(userId);
        if (found != state_->sessions.end()) {
            if (sessionId) found->second.sessionId = *sessionId;
            if (serviceStatus == 1) found->second.agent = false;
            if (serviceStatus == 2) found->second.agent = true;
        }
    }
    return state_->push(userId, "VX:CsUpdate", body);
}

int CustomerService::sendEnd(const std::string& userId, int code, const std::optional<std::string>& message,
                             const std::optional<std::string>& sessionId) {
    nlohmann::json body = {{"code", code}};
    if (message) body["msg"] = *message;
    if (sessionId) body["cid"] = *sessionId;
    if (code == 0) {
        std::lock_guard<std::mutex> guard(state_->lock);
        state_->sessions.erase(userId);
    }
    return state_->push(userId, "VX:CsEnd", body);
}

std::vector<CustomerService::Received> CustomerService::received() const {
    std::lock_guard<std::mutex> guard(state_->lock);
    return state_->received;
}

std::vector<nlohmann::json> CustomerService::evaluations() const {
    std::lock_guard<std::mutex> guard(state_->lock);
    return state_->evaluations;
}

std::optional<std::string> CustomerService::sessionOf(const std::string& userId) const {
    std::lock_guard<std::mutex> guard(state_->lock);
    const auto found = state_->sessions.find(userId);
    if (found == state_->sessions.end()) return std::nullopt;
    return found->second.sessionId;
}

bool CustomerService::agentServes(const std::string& userId) const {
    std::lock_guard<std::mutex> guard(state_->lock);
    const auto found = state_->sessions.find(userId);
    return found != state_->sessions.end() && found->second.agent;
}

}  // namespace sandbox
