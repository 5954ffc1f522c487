#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// What the service told at a successful hand-shake; given to the session's success handler.
struct VXCustomServiceConfig {
    bool isBlack = false;  // the user is on the service's block list
    std::optional<std::string> companyName;
    std::optional<std::string> companyUrl;  // for the app; the library never fills it
};

// The session's service type, from the hand-shake response.
enum VXCustomServiceType : int32_t {
    VXCustomServiceTypeRobotOnly = 1,
    VXCustomServiceTypeHumanOnly = 2,
    VXCustomServiceTypeRobotFirst = 3,
    VXCustomServiceTypeHumanFirst = 4,
};

// The value the mode handler gets; the conversation screen shapes its input bar from it.
enum VXCustomServiceMode : int32_t {
    VXCustomServiceModeNone = 0,
    VXCustomServiceModeRobot = 1,           // no switch to a human agent offered
    VXCustomServiceModeHuman = 2,
    VXCustomServiceModeRobotWithHuman = 3,  // the switch to a human agent is offered
};

// One customer-service session of the facade, kept per customer-service id from its start
// until a new start of the same id replaces it. The facade owns the sessions behind one
// lock; what it hands out is a copy.
struct VXCustomServiceSession {
    using SuccessBlock = std::function<void(const VXCustomServiceConfig& config)>;
    using ErrorBlock = std::function<void(int code, const std::optional<std::string>& message)>;
    using ModeTypeBlock = std::function<void(int mode)>;
    using QuitBlock = std::function<void(const std::string& message)>;

    std::optional<std::string> uid;  // the user id the service issued
    std::optional<std::string> cid;  // the session id ("sid"); an update may replace it
    std::optional<std::string> pid;
    bool isQuited = false;  // the client has left the session
    int32_t type = 0;       // VXCustomServiceType; 0 until the hand-shake response
    std::optional<std::string> robotName;
    std::optional<std::string> robotLogo;
    std::optional<std::string> robotHelloWord;

    // Called on the main queue, each only when set.
    ModeTypeBlock modeTypeBlock;
    SuccessBlock successBlock;
    ErrorBlock errorBlock;
    QuitBlock quitBlock;
};
