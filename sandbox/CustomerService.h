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
// the agent serving the user's session (the robot's answers ask to be rated: their extra is
// {"robotEva":true,"sid":<knowledge id>}); "VX:CsSp" ends the session and "VX:CsEva" ratings are
// kept. Tests script it (Script) and make it send "VX:CsUpdate" and "VX:CsEnd". Texts go on to
// the server's message route (stored as any message); the session contents are never stored.
// Thread-safe; nothing a client sends is logged.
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
        // A text holding it is answered, then the service ends the session ("" never ends).
        std::string farewell = "再见";
    };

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
