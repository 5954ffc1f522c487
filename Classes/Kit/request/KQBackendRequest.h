#pragma once

// request/: how the app talks to its backend. This call; beside it the header values
// (KQHeaderValue), the named statuses (KQStatus), the service roots (KQServiceURL) and the
// transport cipher (NSString+Des).

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "Classes/Kit/request/KQHeaderValue.h"
#include "Classes/Kit/request/KQStatus.h"
#include "platform/net/HttpClient.h"

struct KQAccount;
namespace ui {
class View;
}  // namespace ui

// The four backend services; KQServiceURL.h says which controllers each one serves.
enum class KQService { Center, Community, Home, Contacts };

// The centre's controller of positions, applications, favourites and interviews, which most
// screens call.
inline constexpr const char* kMemberContacts = "MemberContacts";

// How a call ended.
enum class KQRequestOutcome {
    Accepted,               // status is the action's success code
    Refused,                // another status, with a message for the user
    RefusedWithoutMessage,  // another status (or none) and no message
    NoNetwork,              // transport failure or an HTTP status outside 200-299
    Unreadable,             // a body that does not decode into an envelope
    PartsUnmade,            // the body's parts could not be made (a picture that does not
                            // encode): nothing was sent
};

// A call's answer as its screen gets it. `envelope` is the decoded answer; an empty object
// when there is none (no network, unreadable). Valid during the callback only.
struct KQAnswer {
    KQRequestOutcome outcome;
    const nlohmann::json& envelope;

    [[nodiscard]] bool accepted() const { return outcome == KQRequestOutcome::Accepted; }
    // The envelope's "status" and "message" ("" when absent).
    [[nodiscard]] std::string status() const;
    [[nodiscard]] std::string message() const;
};

// What a screen does at the end of a call besides its own work, in one call
// (KQBackendRequest::end): hide the busy HUD; show why a call did not go through (the
// answer's message, or the no-network notice for a refusal without one, for no network and
// for an unreadable answer; "图片无法上传" for parts that could not be made); on acceptance
// lift the no-network placeholder from a list.
struct KQRequestEndings {
    // A request with busyText hides its HUD itself; a screen that showed one of its own asks.
    bool hideHUD = false;
    bool showRefusal = true;
    // The view holding the placeholder a failed load laid over a list; null: none.
    ui::View* placeholderHost = nullptr;
};

// One call to the app's backend, the way every screen makes it: a POST to the service's
// root + "/api/" + controller + "/" + action, every parameter a header field, the enciphered
// answer decoded into its envelope ({"status", "message", "userInfo", ...}).
//
// Parameters are given as plain values (KQHeaderValue): the helper enciphers them; a stored
// password travels as the KQRequestForm it is; nullopt leaves the header out. Just before a
// call leaves, its `userId` header becomes the request form of "<user id>|<32 hex digits>"
// (with no user id "<8 hex>|<24 hex>"), a fresh nonce per call, so that the server never sees
// the bare user id and no two calls carry the same value. The user id is the plain value of
// the call's own `userId` header; with none (absent, or an empty request form) the stored
// account's.
//
// A screen binds its answer to itself: the answer runs only while the screen lives. Most
// screens only act on an accepted answer and leave the rest to the common endings:
//
//     KQRequest request{KQService::Home, "LotteryContacts", "GetHomeAnnouncement",
//                       KQBackendRequest::accountHeaders(account.get())};
//     KQBackendRequest::sendAccepted(*this, std::move(request),
//                                    [](Screen& screen, const nlohmann::json& envelope) { ... });
//
// One request at a time: a request with `oneAtATime` set is keyed by its screen, its action
// and the record named there (empty for none; a reused cell names its row's record). While
// one with that key runs, another is not sent: send returns false and nothing happens, so a
// second tap on a button changes nothing, and the button shows the answer's state when the
// first answer comes. The key is freed when the answer comes, whether the screen still lives
// or not.
using KQRequestHeaders = std::vector<std::pair<std::string, KQHeaderValue>>;

struct KQRequest {
    KQService service = KQService::Center;
    std::string controller;
    std::string action;
    KQRequestHeaders headers;
    // A multipart/form-data POST carrying these parts in order; none: a POST without body.
    std::optional<std::vector<net::FilePart>> parts = std::nullopt;
    // Set: the parts are made by this, on the global queue, and the call leaves from there, so
    // that pictures are scaled and encoded off the main thread; its busy HUD and its one
    // request at a time hold from send on, as for any call. Takes the place of parts. nullopt
    // (a picture that cannot be encoded) sends nothing: the call ends as PartsUnmade.
    std::function<std::optional<std::vector<net::FilePart>>()> makeParts = nullptr;
    // The status that counts as accepted.
    std::string acceptedStatus = KQStatus::kAccepted;
    // Set: the status is read as an integer, as text is read as a number (leading blanks and
    // a sign, digits up to the first other character), and compared with acceptedStatus read
    // so: "01", "1" and the JSON number 1 are all 1. The few actions whose answers are read as
    // numbers set it.
    bool statusReadAsInteger = false;
    // Shown in the busy HUD while the call runs, and hidden when it ends (even when the
    // screen is gone); none: no HUD.
    std::optional<std::string> busyText = std::nullopt;
    // Set: one request at a time per screen, action and this record.
    std::optional<std::string> oneAtATime = std::nullopt;
};

class KQBackendRequest {
  public:
    using Headers = KQRequestHeaders;
    // The decoded envelope; an answer that does not decode arrives as an empty object (no
    // status, no message), so that it takes the refused path.
    using Answer = std::function<void(const nlohmann::json& envelope)>;
    // A transport failure or an HTTP status outside 200-299.
    using Failure = std::function<void()>;

    KQBackendRequest() = delete;

    // What shows when a call's parts could not be made; every body this app uploads is pictures.
    static constexpr const char* kPartsUnmadeText = "图片无法上传";

    // Sends request with its answer bound to owner (a screen or view, shared through
    // enable_shared_from_this): answered runs once, on the main queue, with every outcome,
    // only while owner lives. Returns false, sending nothing, when one request at a time
    // holds it back. Start it on the main thread.
    template <class Owner>
    static bool send(Owner& owner, KQRequest request,
                     std::function<void(std::type_identity_t<Owner>&, const KQAnswer&)> answered) {
        auto weak = owner.weak_from_this();
        return sendBound(std::weak_ptr<const void>(weak), std::move(request),
                         [weak, answered = std::move(answered)](const KQAnswer& answer) {
                             auto strong = weak.lock();
                             if (strong && answered) answered(static_cast<Owner&>(*strong), answer);
                         });
    }
    // The common shape of a screen's call: the endings on every outcome (also once owner is
    // gone: the HUD must not stay), then, only while owner lives and only when the answer is
    // accepted, accepted with the envelope.
    template <class Owner>
    static bool sendAccepted(
        Owner& owner, KQRequest request,
        std::function<void(std::type_identity_t<Owner>&, const nlohmann::json& envelope)> accepted,
        KQRequestEndings endings = {}) {
        auto weak = owner.weak_from_this();
        return sendBound(std::weak_ptr<const void>(weak), std::move(request),
                         [weak, endings, accepted = std::move(accepted)](const KQAnswer& answer) {
                             end(answer, endings);
                             if (!answer.accepted() || !accepted) return;
                             if (auto strong = weak.lock())
                                 accepted(static_cast<Owner&>(*strong), answer.envelope);
                         });
    }
    // As send, for an answer whose work must land even once owner is gone, such as the
    // account write-back of a change the backend took: answered runs once, on the main queue,
    // with every outcome, whether owner lives or not. Owner only keys one request at a time;
    // answered holds it weakly if it needs it.
    template <class Owner>
    static bool sendOutliving(Owner& owner, KQRequest request,
                              std::function<void(const KQAnswer&)> answered) {
        return sendBound(std::weak_ptr<const void>(owner.weak_from_this()), std::move(request),
                         std::move(answered));
    }
    // The common shape of an outliving call: the endings on every outcome, then, only when the
    // answer is accepted, accepted with the envelope, whether owner lives or not.
    template <class Owner>
    static bool sendOutlivingAccepted(Owner& owner, KQRequest request,
                                      std::function<void(const nlohmann::json& envelope)> accepted,
                                      KQRequestEndings endings = {}) {
        return sendBound(std::weak_ptr<const void>(owner.weak_from_this()), std::move(request),
                         [endings, accepted = std::move(accepted)](const KQAnswer& answer) {
                             end(answer, endings);
                             if (answer.accepted() && accepted) accepted(answer.envelope);
                         });
    }
    // Whether a request of owner's with this action and record runs now.
    template <class Owner>
    [[nodiscard]] static bool isRunning(Owner& owner, std::string_view action, std::string_view record = {}) {
        return isRunningFor(std::weak_ptr<const void>(owner.weak_from_this()), action, record);
    }

    // The common endings of a call (see KQRequestEndings); an accepted answer shows nothing.
    static void end(const KQAnswer& answer, const KQRequestEndings& endings = {});
    // The outcome an envelope names; a null envelope is unreadable. statusReadAsInteger as in
    // KQRequest.
    [[nodiscard]] static KQRequestOutcome outcomeOf(const nlohmann::json* envelope,
                                                    std::string_view acceptedStatus = KQStatus::kAccepted,
                                                    bool statusReadAsInteger = false);

    // Unbound calls, for work that belongs to no screen (start-up, the account, caches).
    // Exactly one of answer and failure runs, once, on the main queue; a null failure drops
    // failures silently (the calls that report nothing). Start it from any thread.
    static void post(KQService service, std::string_view controller, std::string_view action,
                     const Headers& headers, Answer answer, Failure failure);
    // What a refused answer shows: its message, or the no-network notice when it has none
    // (an answer that did not decode included).
    static void showRefusal(const nlohmann::json& envelope);

    // The standard headers of a signed-in call: "userId" (the account's UserId) and the
    // password header (the stored password, in request form already). Both are absent when
    // there is no account.
    [[nodiscard]] static Headers accountHeaders(const KQAccount* account,
                                                const std::string& passwordHeader = "userPwd");

    // The envelope's "status" and "message" as texts ("" when absent or not text).
    [[nodiscard]] static std::string status(const nlohmann::json& envelope);
    [[nodiscard]] static std::string message(const nlohmann::json& envelope);
    // Whether the envelope's status is the success code of most actions.
    [[nodiscard]] static bool accepted(const nlohmann::json& envelope);
    // A paged answer's "Count" (capital C), the matches in all its pages, as an integer; 0 when
    // absent or unreadable.
    [[nodiscard]] static int count(const nlohmann::json& envelope);
    // The last element of "userInfo"; an empty object when there is none.
    [[nodiscard]] static nlohmann::json lastUserInfo(const nlohmann::json& envelope);
    // A text field of a record; numbers are written as text, anything else is "".
    [[nodiscard]] static std::string text(const nlohmann::json& record, const std::string& key);

  private:
    static bool isRunningFor(const std::weak_ptr<const void>& owner, std::string_view action,
                             std::string_view record);
    static bool sendBound(std::weak_ptr<const void> owner, KQRequest request,
                          std::function<void(const KQAnswer&)> answered);
    // Every call goes out here. Exactly one of decoded (the envelope, or null when the body
    // did not decode) and failure runs.
    static void transmit(KQService service, std::string_view controller, std::string_view action,
                         const Headers& headers, std::optional<std::vector<net::FilePart>> parts,
                         std::function<void(const nlohmann::json* envelope)> decoded, Failure failure);
};
