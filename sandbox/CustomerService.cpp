/*
 * Plays a customer-service account on the messaging server: it answers users' texts from a fixed
 * table of keywords, as a robot or as a human agent. install() puts a handler in front of the
 * server's publish route; messages for other targets pass on to the route that was there before. A
 * hand-shake opens a user's session, which the script steers and which decides who answers, until
 * a good-bye text, a stop message or an end with code 0 removes it. Handler and CustomerService
 * share one State behind a mutex, and pushes go out with that mutex released.
 */
#include "sandbox/CustomerService.h"

#include <array>
#include <map>
#include <mutex>
#include <string_view>

#include "sandbox/Clock.h"
#include "sandbox/Keywords.h"
#include "sandbox/payloads.pb.h"

namespace sandbox {
namespace {

// One entry of what the service knows: the words that find it, the robot's answer and an agent's,
// in a person's words. The robot's answers are rated by the entry's id.
struct KnowledgeEntry {
    // Reaches the user as "sid" in the "extra" of a robot's answer, so a rating can be matched to
    // the entry.
    const char* id;
    // Eight is the longest list in use (kb-account fills it); kb-apply names five and leaves three
    // empty views. A ninth word needs a larger array.
    std::array<std::string_view, 8> keywords;  // the empty ones unused
    const char* robot;
    const char* agent;
};

// The entries in the order that settles a tie between two equally matched ones.
constexpr KnowledgeEntry kKnowledge[] = {
    {"kb-apply",
     {"投递", "申请", "应聘", "报名", "投简历"},
     "投递简历：打开想去的职位，点页面底部的“申请职位”，企业就会收到您的简历。"
     "投递前请先在“我的简历”中填好个人信息和求职意向；"
     "投递后可在“简历状态”里查看企业是否已经看过。",
     "投递很简单：打开您感兴趣的职位，点最下面的“申请职位”就可以了。"
     "建议先把简历填完整再投，企业看到的就是您的简历。"},
    {"kb-requirements",
     {"要求", "条件", "学历", "经验", "任职", "职责", "技能"},
     "每个职位的要求都写在职位详情里：“任职要求”列出工作经验、学历和技能，"
     "“职位描述”说明日常的工作内容。"
     "还想了解更多，可以在职位页直接给招聘企业打电话或发消息。",
     "岗位要求以职位详情页写的为准，经验、学历和技能都列在“任职要求”里，"
     "每天具体做什么看“职位描述”。"
     "还有不清楚的，您可以在职位页直接联系招聘企业问一问。"},
    {"kb-interview",
     {"面试", "邀请", "复试", "笔试"},
     "企业邀请您面试后，“简历状态”的面试列表里会显示面试时间、地址和联系人。"
     "不能参加可以在面试详情中选择“拒绝面试”；"
     "面试结束后，欢迎给企业写面试评价。",
     "收到面试邀请后，时间、地址和联系人都能在“简历状态”的面试里看到。"
     "去之前最好先跟联系人确认一下；"
     "实在去不了，也请在面试详情里点“拒绝面试”告诉企业一声。"},
    {"kb-resume",
     {"简历", "作品", "刷新", "隐藏", "头像", "求职意向"},
     "简历在“我的简历”中编辑：个人信息、求职意向、教育经历和工作经历都可以随时修改。"
     "点“刷新简历”能让简历在企业搜索中排得更靠前；"
     "勾选“对企业隐藏手机号码”，企业就看不到您的手机号。",
     "简历您在“我的简历”里改就行，改完记得点一下“刷新简历”，企业找人的时候能更早看到您。"
     "手机号不想公开的话，个人信息里勾上“对企业隐藏手机号码”就可以了。"},
    {"kb-account",
     {"账号", "帐号", "密码", "登录", "登陆", "手机号", "绑定", "验证码"},
     "忘记密码可在登录页点“找回密码”，用注册手机号收验证码后重新设置；"
     "登录后要改密码或换绑手机号，请到“设置”中的“修改密码”和“绑定手机号”。",
     "密码忘了的话，在登录页点“找回密码”，用注册时的手机号收个验证码就能重设；"
     "要换手机号，登录后在“设置”里的“绑定手机号”改。"},
    {"kb-positions",
     {"发布", "招聘", "招人", "职位管理", "关闭职位", "刷新职位"},
     "企业账号可在“职位管理”中发布、修改、刷新和关闭职位："
     "刷新后职位排到求职者搜索结果的前面，关闭后求职者就搜不到了，已收到的简历仍会保留。",
     "招聘的事您在“职位管理”里操作就行，发新职位、改内容、刷新、关闭都在那里。"
     "刷新一下职位会排到前面，招满了记得关闭，求职者就不会再投了。"},
    {"kb-agent",
     {"人工", "真人", "转接"},
     "需要人工客服的话，点输入框左边的人工客服按钮就能转接，客服每天9:00-21:00在线。",
     "我就是人工客服，您请说。"},
    {"kb-hello",
     {"你好", "您好", "在吗", "在不在", "哈喽"},
     "您好！您可以问我投递简历、职位要求、简历、面试和账号方面的问题。",
     "您好，请问有什么可以帮您？"},
    {"kb-thanks",
     {"谢谢", "感谢", "再见", "拜拜"},
     "不客气，祝您早日找到满意的工作！",
     "不客气，祝您求职顺利！以后有问题随时来问。"},
};
constexpr const char* kRobotHasNoAnswer =
    "抱歉，这个问题我暂时回答不了。您可以点输入框左边的人工客服按钮，请客服为您解答。";
constexpr const char* kAgentHasNoAnswer = "您说的情况我记下了，我这边核实一下，尽快给您答复。";

// Points into the static table, so the result stays valid; null means no entry matched, which
// answerTo turns into a fallback text.
const KnowledgeEntry* knowledgeFor(std::string_view text) {
    return bestByKeywords(text, kKnowledge, [](const KnowledgeEntry& entry) { return entry.keywords; });
}

// The text of a text message's body; empty for anything else.
std::string customerServiceTextOf(const std::string& content) {
    // With exceptions switched off, malformed JSON gives a discarded value, which is no object, so
    // bad content ends as an empty text instead of a throw.
    const auto body = nlohmann::json::parse(content, nullptr, false);
    // contains() has to come before the lookup: operator[] on a const object must not be given a
    // missing key.
    return body.is_object() && body.contains("content") && body["content"].is_string()
               ? body["content"].get<std::string>()
               : std::string();
}

bool isServiceTopic(const std::string& topic) {
    return topic == "pcMsgP" || topic == "pcMsgN" || topic == "pcMsgS";
}

// Created or reset by handShake. It goes when farewell matches, when the user sends VX:CsSp or
// when sendEnd is called with code 0.
struct UserSession {
    std::string sessionId;
    bool agent = false;
    bool greeted = false;  // by the agent serving it
};

}  // namespace

// Held by shared_ptr from both the CustomerService and the installed handler, so a late message
// still finds it. The mutex is not recursive: methods that lock must not call one another while
// holding it.
struct CustomerService::State {
    explicit State(std::string id) : serviceId(std::move(id)) {}

    const std::string serviceId;
    mutable std::mutex lock;
    Script script;
    // Null until install(), and not owned: the server has to outlive every push.
    MessagingServer* server = nullptr;
    MessagingServer::PublishRoute next;
    IncreasingClock clock;
    // One sequence for pushed message ids, session ids and reply uids, so a number is never used
    // twice: "cs-1" may be followed by "sid-<user>-2" and then "cs-3".
    uint32_t counter = 0;
    std::map<std::string, UserSession> sessions;  // open sessions by user
    std::vector<Received> received;
    std::vector<nlohmann::json> evaluations;

    // A message of the service to the user, as the server hands it over.
    int push(const std::string& userId, const std::string& objectName, const nlohmann::json& body) {
        vexaro::DownStreamMessage message;
        MessagingServer* target = nullptr;
        {
            // The lock covers only the shared fields. It is released before pushToUser, so that
            // the server is never called with it held.
            std::lock_guard<std::mutex> guard(lock);
            target = server;
            message.set_datatime(clock.next());
            message.set_msgid("cs-" + std::to_string(++counter));
        }
        // Not installed yet: nothing is sent and the caller sees 0, though a time and a number
        // have been used up.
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
        // A refusal returns before the sessions are touched, so a session the user already had
        // stays open.
        if (!script.handShakeAccepted) {
            if (!script.failureMessage.empty()) answer["msg"] = script.failureMessage;
            return answer;
        }
        UserSession& session = sessions[userId];
        // A repeated hand-shake starts afresh: new id and greeted back to false, so an agent
        // greets again.
        session = {};
        session.sessionId = "sid-" + userId + "-" + std::to_string(++counter);
        // Type 2 starts with an agent, type 4 only when notAutoCha is off; any other type starts
        // with the robot. With type 4 and notAutoCha on, the robot answers until changeMode or
        // sendUpdate brings in an agent.
        session.agent = script.serviceType == 2 || (script.serviceType == 4 && !script.notAutoCha);
        answer["data"] = {{"sid", session.sessionId},
                          {"uid", "csu-" + userId},
                          {"pid", "pid-" + serviceId},
                          {"companyName", script.companyName},
                          {"isblack", script.blacklisted},
                          {"serviceType", script.serviceType},
                          {"robotName", script.robotName},
                          {"robotIcon", script.robotIcon},
                          {"robotWelcome", script.robotWelcome},
                          {"notAutoCha", script.notAutoCha}};
        return answer;
    }

    nlohmann::json changeMode(const std::string& userId) {
        std::lock_guard<std::mutex> guard(lock);
        // Both this and the refusal below leave the session with whoever serves it.
        if (script.blockOnSwitch) return {{"code", true}, {"data", {{"status", 3}}}};
        if (!script.agentsFree) return {{"code", false}, {"msg", "暂无客服在线"}};
        const auto found = sessions.find(userId);
        // Without a session the switch is still confirmed, but there is nothing to mark, so no
        // greeting follows.
        if (found != sessions.end()) found->second.agent = true;
        return {{"code", true}, {"data", {{"status", 1}}}};
    }

    // The answer to a text: from the agent or the robot serving the session; none without one.
    std::optional<nlohmann::json> answerText(const std::string& userId, const std::string& content) {
        std::lock_guard<std::mutex> guard(lock);
        const auto found = sessions.find(userId);
        if (found == sessions.end()) return std::nullopt;
        const bool agent = found->second.agent;
        // answerTo takes no lock, which is why it may be called here with the mutex held.
        const Answer said = answerTo(customerServiceTextOf(content), agent);
        nlohmann::json answer{
            {"content", said.text},
            {"user", {{"id", serviceId}, {"name", agent ? script.agentName : script.robotName}}}};
        // The robot's answers ask to be rated, each by the knowledge entry it came from.
        if (said.knowledgeId)
            answer["extra"] = nlohmann::json{{"robotEva", true}, {"sid", *said.knowledgeId}}.dump();
        return answer;
    }

    // The agent's greeting, once, when an agent serves the user's session; none otherwise.
    std::optional<nlohmann::json> greeting(const std::string& userId) {
        std::lock_guard<std::mutex> guard(lock);
        const auto found = sessions.find(userId);
        if (!script.agentGreets || found == sessions.end() || !found->second.agent || found->second.greeted)
            return std::nullopt;
        // Marked under the same lock as the check, so two callers cannot both greet. Only a new
        // hand-shake clears it; moving to the robot and back by sendUpdate brings no second
        // greeting.
        found->second.greeted = true;
        return nlohmann::json{{"content", agentGreeting(script.agentName)},
                              {"user", {{"id", serviceId}, {"name", script.agentName}}}};
    }
    // Pushes the greeting when an agent has just taken the user's session.
    void greet(const std::string& userId) {
        // greeting() has released the mutex by the time push() takes it.
        if (auto said = greeting(userId)) push(userId, "VX:TxtMsg", *said);
    }

    // The end of the user's session when the text says good-bye (the service's own end, code 0).
    std::optional<nlohmann::json> farewell(const std::string& userId, const std::string& content) {
        std::lock_guard<std::mutex> guard(lock);
        const auto found = sessions.find(userId);
        // An empty farewell turns this off. The test is needed because find() of an empty string
        // succeeds at 0, which would end the session on any text.
        if (script.farewell.empty() || found == sessions.end() ||
            customerServiceTextOf(content).find(script.farewell) == std::string::npos) {
            return std::nullopt;
        }
        // The id is copied out before erase() invalidates the iterator.
        nlohmann::json end = {{"code", 0}, {"cid", found->second.sessionId}};
        sessions.erase(found);
        return end;
    }

    // Accepts a message without the previous route. The clock's time is split in two: 1234567
    // gives seconds 1234 and millis 567.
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

// The entry's id is returned only for the robot's own answers; the fallback and the agent's words
// cannot be rated.
CustomerService::Answer CustomerService::answerTo(const std::string& text, bool byAgent) {
    const KnowledgeEntry* entry = knowledgeFor(text);
    if (!entry) return {byAgent ? kAgentHasNoAnswer : kRobotHasNoAnswer, std::nullopt};
    if (byAgent) return {entry->agent, std::nullopt};
    return {entry->robot, entry->id};
}

std::string CustomerService::agentGreeting(const std::string& agentName) {
    return "您好，我是" + agentName + "，很高兴为您服务，请问有什么可以帮您？";
}

CustomerService::CustomerService(std::string serviceId)
    : state_(std::make_shared<State>(std::move(serviceId))) {}
CustomerService::~CustomerService() = default;

const std::string& CustomerService::serviceId() const {
    return state_->serviceId;
}

// Takes effect from the next message. Open sessions keep their agent flag, since the service type
// is read only at the hand-shake, but names, greeting and farewell change at once.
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
        // The old route is saved before routePublish replaces it. Were this handler saved as its
        // own next, passing a message on would call itself without end.
        std::lock_guard<std::mutex> guard(state->lock);
        state->server = &server;
        state->next = server.publishRoute();
    }
    server.routePublish(
        [state](const MessagingServer::Session& session, const ImRequest& request, uint8_t qos) {
            // Copied under the lock and called outside it, so the previous route runs without
            // holding the service's mutex.
            MessagingServer::PublishRoute next;
            {
                std::lock_guard<std::mutex> guard(state->lock);
                next = state->next;
            }
            vexaro::UpStreamMessage published;
            // Parsing comes last, so a payload is read only when it is addressed to this service
            // by a known user. Whatever fails a test goes on unchanged and is not recorded in
            // received.
            if (!isServiceTopic(request.topic) || request.targetId != state->serviceId ||
                session.userId.empty() || !published.ParseFromString(request.payload)) {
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
                // Runs only once the reply has been returned. handShake() is evaluated as an
                // argument, so its lock is gone before push() locks; the greeting follows the
                // answer because it needs the session just opened.
                reply.after = [state, user] {
                    state->push(user, "VX:CsHsR", state->handShake(user));
                    state->greet(user);
                };
                return reply;
            }
            if (objectName == "VX:CSCha") {
                auto reply = state->ownReply();
                reply.after = [state, user] {
                    state->push(user, "VX:CsChaR", state->changeMode(user));
                    state->greet(user);
                };
                return reply;
            }
            // The user leaves: the session is dropped without a VX:CsEnd in return.
            if (objectName == "VX:CsSp") {
                std::lock_guard<std::mutex> guard(state->lock);
                state->sessions.erase(user);
            } else if (objectName == "VX:CsEva") {
                const auto body = nlohmann::json::parse(content, nullptr, false);
                std::lock_guard<std::mutex> guard(state->lock);
                // Unreadable content is kept as null, so the list still has one entry per
                // evaluation.
                state->evaluations.push_back(body.is_discarded() ? nlohmann::json() : body);
            }
            if (objectName == "VX:CsSp" || objectName == "VX:CsEva") return state->ownReply();

            // Anything else is a message of the conversation: stored on, then answered.
            auto reply = next ? next(session, request, qos) : state->ownReply();
            // A message the previous route refused gets no answer; its reply goes back as it came.
            if (reply.status != 0) return reply;
            // The route's own follow-up is wrapped, not replaced: it runs first, then the
            // service's answer. It is empty after ownReply(), hence the check before the call.
            auto stored = std::move(reply.after);
            reply.after = [state, user, content, stored] {
                if (stored) stored();
                if (auto answer = state->answerText(user, content)) state->push(user, "VX:TxtMsg", *answer);
                // Must follow answerText: farewell erases the session, and without one the
                // good-bye itself would get no answer.
                if (auto end = state->farewell(user, content)) state->push(user, "VX:CsEnd", *end);
            };
            return reply;
        });
}

// Status 1 hands the session to the robot and 2 to an agent; others leave it as it is. The update
// is pushed even without a session, and the result counts that push alone, not the greeting that
// may follow.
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
    const int reached = state_->push(userId, "VX:CsUpdate", body);
    state_->greet(userId);
    return reached;
}

int CustomerService::sendEnd(const std::string& userId, int code, const std::optional<std::string>& message,
                             const std::optional<std::string>& sessionId) {
    nlohmann::json body = {{"code", code}};
    if (message) body["msg"] = *message;
    if (sessionId) body["cid"] = *sessionId;
    // Only code 0 closes the session here; after any other code the user's texts are still
    // answered. The session id is sent only if the caller gives one, not looked up.
    if (code == 0) {
        std::lock_guard<std::mutex> guard(state_->lock);
        state_->sessions.erase(userId);
    }
    return state_->push(userId, "VX:CsEnd", body);
}

// A copy taken under the lock, so the caller can read it while messages keep arriving.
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

// False both for a session with the robot and for no session at all; sessionOf tells the two
// apart.
bool CustomerService::agentServes(const std::string& userId) const {
    std::lock_guard<std::mutex> guard(state_->lock);
    const auto found = state_->sessions.find(userId);
    return found != state_->sessions.end() && found->second.agent;
}

}  // namespace sandbox
