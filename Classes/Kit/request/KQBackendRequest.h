#pragma once

// request/: how the app talks to its backend. This call; beside it the service roots
// (KQServiceURL), the transport cipher (NSString+Des) and the request-id rewriting of every POST.

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct KQAccount;
namespace net {
struct FilePart;
}  // namespace net

// The four backend services; KQServiceURL.h says which controllers each one serves.
enum class KQService { Center, Community, Home, Contacts };

// The centre's controller of positions, applications, favourites and interviews, which most
// screens call.
inline constexpr const char* kMemberContacts = "MemberContacts";

// One call to the app's backend, the way every screen makes it: a POST to the service's
// root + "/api/" + controller + "/" + action, every parameter a header field, the enciphered
// answer decoded into its envelope ({"status", "message", "userInfo", ...}).
//
//     KQBackendRequest::post(KQService::Home, "LotteryContacts", "GetHomeAnnouncement",
//                            KQBackendRequest::accountHeaders(account.get()),
//                            [](const nlohmann::json& envelope) { ... }, nullptr);
//
// Header values are given in their final form: normally Des::encryp of the text, a stored
// password as it is. A value of nullopt leaves the header out (absent is not empty: an empty
// text is enciphered and sent like any other). The request-id rewriting of userId runs as
// for every POST.
class KQBackendRequest {
  public:
    using Headers = std::vector<std::pair<std::string, std::optional<std::string>>>;
    // The decoded envelope; an answer that does not decode arrives as an empty object (no
    // status, no message), so that it takes the refused path.
    using Answer = std::function<void(const nlohmann::json& envelope)>;
    // A transport failure or an HTTP status outside 200-299.
    using Failure = std::function<void()>;

    KQBackendRequest() = delete;

    // Exactly one of answer and failure runs, once, on the main queue; a null failure drops
    // failures silently (the calls that report nothing). Start it from any thread.
    static void post(KQService service, std::string_view controller, std::string_view action,
                     const Headers& headers, Answer answer, Failure failure);
    // The same call as a multipart/form-data POST carrying the parts in order.
    static void postMultipart(KQService service, std::string_view controller, std::string_view action,
                              const Headers& headers, std::vector<net::FilePart> parts, Answer answer,
                              Failure failure);
    // What a refused answer shows: its message, or the no-network notice when it has none
    // (an answer that did not decode included).
    static void showRefusal(const nlohmann::json& envelope);
    // A screen's request with the busy HUD saying busyText while it runs: an answer whose
    // status is not "1" shows it as showRefusal does, a transport failure the no-network notice, and
    // accepted gets the answer of a success. ended, when given, runs first on every outcome.
    static void postShowingProgress(KQService service, std::string_view controller, std::string_view action,
                                    const Headers& headers, const std::string& busyText, Answer accepted,
                                    std::function<void()> ended = nullptr);

    // The standard headers of a signed-in call: "userId" (request form of the account's
    // UserId) and the password header (the stored password, already in request form). Both
    // are absent when there is no account.
    [[nodiscard]] static Headers accountHeaders(const KQAccount* account,
                                                const std::string& passwordHeader = "userPwd");
    // The request form of a value that may be absent: absent stays absent.
    [[nodiscard]] static std::optional<std::string> requestForm(const std::optional<std::string>& text);

    // The envelope's "status" and "message" as texts ("" when absent or not text).
    [[nodiscard]] static std::string status(const nlohmann::json& envelope);
    [[nodiscard]] static std::string message(const nlohmann::json& envelope);
    // A paged answer's "Count" (capital C), the matches in all its pages, as an integer; 0 when
    // absent or unreadable.
    [[nodiscard]] static int count(const nlohmann::json& envelope);
    // The last element of "userInfo"; an empty object when there is none.
    [[nodiscard]] static nlohmann::json lastUserInfo(const nlohmann::json& envelope);
    // A text field of a record; numbers are written as text, anything else is "".
    [[nodiscard]] static std::string text(const nlohmann::json& record, const std::string& key);

  private:
    static void send(KQService service, std::string_view controller, std::string_view action,
                     const Headers& headers, std::optional<std::vector<net::FilePart>> parts, Answer answer,
                     Failure failure);
};
