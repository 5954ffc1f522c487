#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sandbox/MessagingServer.h"

namespace sandbox {

// The demo customer service behind one customer-service id (conversation type 5). It answers
// the client's session contents as the service does: the hand-shake "VX:CsHs" with
// "VX:CsHsR", the request for a human agent "VX:CSCha" with "VX:CsChaR", texts as the robot or
// the agent serving the user's session; "VX:CsSp" ends the session and "VX:CsEva" ratings are
// kept. Both answer from one knowledge list of the demo world's questions (applying, a
// position's requirements, resumes, interviews, the account ...), found by its keywords: the
// robot in its entry's words, each answer asking to be rated by the entry's id (its extra is
// {"robotEva":true,"sid":<knowledge id>}), and saying it has no answer, and how to reach a
// person, for anything else; an agent greets the user once when taking the session and answers
// in a person's words. Nobody repeats what the user wrote. Tests script it (Script) and make it send
// "VX:CsUpdate" and "VX:CsEnd". Texts go on to the server's message route (stored as any message); the
// session contents are never stored. Thread-safe; nothing a client sends is logged.
class CustomerService {
  public:
    static constexpr const char* kDemoServiceId = "kf-jewellery";
    // The id the app's service rows (personal centres, help) open the customer service with.
    static constexpr const char* kAppServiceId = "HRHI0732657834317";
    // The conversation type of its messages.
    static constexpr int kConversationType = 5;

    struct Script {
        int serviceType = 3;  // 1 robot only, 2 human only, 3 robot first, 4 human first
        bool handShakeAccepted = true;  // false: "status" 0 with failureMessage
        std::string failureMessage;     // "" sends no "msg"
        std::string companyName = "珠宝人才网";
        std::string robotName = "小珠";
        std::string robotIcon = "http://127.0.0.1/portraits/robot.png";
        std::string robotWelcome = "您好，我是小珠，请问有什么可以帮您？";
        bool notAutoCha = false;   // the client asks for an agent at once (human types)
        bool blacklisted = false;  // "isblack" in the hand-shake answer
        bool agentsFree = true;    // a request for an agent is taken
        bool blockOnSwitch = false;  // a request for an agent is refused: the user is blocked
        std::string agentName = "客服小王";
        bool agentGreets = true;  // an agent taking the session says agentGreeting(agentName)
        // A text holding it is answered, then the service ends the session ("" never ends).
        std::string farewell = "再见";
    };

    // An answer to a user's text: what it says and, for the robot's answers from the knowledge
    // list, the id of the entry it is rated by.
    struct Answer {
        std::string text;
        std::optional<std::string> knowledgeId;
    };
    // What the robot (or an agent) answers to the text.
    [[nodiscard]] static Answer answerTo(const std::string& text, bool byAgent);
    // What an agent says on taking a session.
    [[nodiscard]] static std::string agentGreeting(const std::string& agentName);

    // What a user sent to the service, in order.
    struct Received {
        std::string userId;
        std::string objectName;
        std::string content;
    };

    explicit CustomerService(std::string serviceId = kDemoServiceId);
    ~CustomerService();
    CustomerService(const CustomerService&) = delete;
    CustomerService& operator=(const CustomerService&) = delete;

    [[nodiscard]] const std::string& serviceId() const;
    void setScript(Script script);
    [[nodiscard]] Script script() const;

    // Puts the service in front of the server's publish route (which handles every other
    // target, and the texts after the service read them). Call after the message service is
    // installed, before clients publish to the service.
    void install(MessagingServer& server);

    // Pushes to the user's connections; how many were reached.
    int sendUpdate(const std::string& userId, int serviceStatus, const std::optional<std::string>& sessionId);
    int sendEnd(const std::string& userId, int code, const std::optional<std::string>& message,
                const std::optional<std::string>& sessionId);

    [[nodiscard]] std::vector<Received> received() const;
    // The ratings' bodies as sent.
    [[nodiscard]] std::vector<nlohmann::json> evaluations() const;
    // The user's session id while a session is open.
    [[nodiscard]] std::optional<std::string> sessionOf(const std::string& userId) const;
    // Whether an agent (rather than the robot) serves the user's open session.
    [[nodiscard]] bool agentServes(const std::string& userId) const;

    // Defined in the source file, used only there.
    struct State;

  private:
    std::shared_ptr<State> state_;
};

}  // namespace sandbox
