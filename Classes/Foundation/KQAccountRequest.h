#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// One call of the login, registration and password screens to the centre service: the
// header values are given in their final form (normally Des::encryp of the text), the
// answer is decoded into its envelope. An answer that does not decode reaches `answer` as
// an empty envelope (no status, no message), so that it takes the refused path.
class KQAccountRequest {
  public:
    using Headers = std::vector<std::pair<std::string, std::optional<std::string>>>;
    using Answer = std::function<void(const nlohmann::json& envelope)>;
    using Failure = std::function<void()>;

    KQAccountRequest() = delete;

    // Both blocks run on the main queue; exactly one of them, once.
    static void post(const std::string& controller, const std::string& action, const Headers& headers,
                     Answer answer, Failure failure);

    // The envelope's "status" and "message" as texts ("" when absent or not text).
    [[nodiscard]] static std::string status(const nlohmann::json& envelope);
    [[nodiscard]] static std::string message(const nlohmann::json& envelope);
    // The last element of "userInfo"; an empty object when there is none.
    [[nodiscard]] static nlohmann::json lastUserInfo(const nlohmann::json& envelope);
    // A text field of a record; numbers are written as text, anything else is "".
    [[nodiscard]] static std::string text(const nlohmann::json& record, const std::string& key);
};
