// The facade's customer-service sessions: the hand-shake, robot and human modes, leaving,
// ratings and the service's control contents on the receive path.
#include <map>
#include <mutex>
#include <utility>

#include "im/client/VXCSChangeModeMessage.h"
#include "im/client/VXCSChangeModeResponseMessage.h"
#include "im/client/VXCSEvaluateMessage.h"
#include "im/client/VXCSHandShakeMessage.h"
#include "im/client/VXCSHandShakeResponseMessage.h"
#include "im/client/VXCSSuspendMessage.h"
#include "im/client/VXCSTerminateMessage.h"
#include "im/client/VXCSUpdateMessage.h"
#include "im/client/VXEngineListenerBridge.h"
#include "im/client/VXIMClient.h"
#include "im/client/VXIMClientState.h"
#include "im/client/VXInformationNotificationMessage.h"
#include "im/client/VXMessage.h"
#include "im/client/VXTextMessage.h"
#include "im/client/VXUserInfo.h"
#include "platform/base/Queue.h"
#include "platform/base/Reset.h"

namespace {

// Keeps one session per customer-service id in a locked map and moves it along as the service
// answers. startCustomService stores the handlers and sends the hand-shake; the answers come in
// through onCustomServiceMessageReceived, which changes the session under the lock and gathers the
// consequences in a Followups. Notices, requests and handler calls wait until the lock is
// released. Leaving clears the handlers and marks the session as quit, but its entry stays in the
// map.
constexpr const char* kHandShakeFailed = "连接客服失败!";
constexpr const char* kBlacklistedAtHandShake = "你已被加入黑名单";
constexpr const char* kBlockedAtChange = "你已被拉黑";
constexpr const char* kSessionEnded = "客服会话已结束!";

// Every session of the process, behind one lock: the receiving thread applies the service's
// contents while the main thread starts, leaves and rates. Handlers are copied out under the
// lock and called on the main queue without it.
class SessionRegistry {
  public:
    static SessionRegistry& shared() {
        // Made on the first call and not deleted, so references from shared() stay valid. A reset
        // empties the map and leaves the registry itself in place; the hook is registered once,
        // along with the construction.
        static SessionRegistry* registry = [] {
            auto* made = new SessionRegistry;
            base::registerReset([made] {
                std::lock_guard lock(made->mutex);
                made->sessions.clear();
            });
            return made;
        }();
        return *registry;
    }

    // Not recursive: code that holds it must not call stopCustomeService, switchToHumanMode or
    // customServiceSession, which lock it themselves and would block for good.
    std::mutex mutex;
    // Keyed by customer-service id. Starting the same id again overwrites its entry, and leaving
    // does not erase it.
    std::map<std::string, VXCustomServiceSession> sessions;

    // The session of the id, or null; call with the lock held.
    VXCustomServiceSession* find(const std::string& id) {
        const auto found = sessions.find(id);
        // The pointer leads into the map, where another thread may overwrite the session, so it
        // must not be kept past the lock.
        return found == sessions.end() ? nullptr : &found->second;
    }
};

bool isEmpty(const std::optional<std::string>& text) {
    // A missing text and an empty one count the same, so a fallback text steps in for both.
    return !text || text->empty();
}

void onMain(std::function<void()> task) {
    base::mainQueue().async(std::move(task));
}

// A content carrying the identifiers of the session (none without one); call with the
// registry's lock held.
template <class Content>
std::shared_ptr<Content> withIdentifiers(const VXCustomServiceSession* session) {
    // The content is made even without a session, so callers may fill in and send the result with
    // no null check; its identifiers then keep their defaults.
    auto content = std::make_shared<Content>();
    if (session) {
        content->uid = session->uid;
        content->cid = session->cid;
        content->pid = session->pid;
    }
    return content;
}

// The same, looking the session of the id up.
template <class Content>
std::shared_ptr<Content> withIdentifiersOf(const std::string& id) {
    auto& registry = SessionRegistry::shared();
    std::lock_guard lock(registry.mutex);
    return withIdentifiers<Content>(registry.find(id));
}

// The error handler is optional. The hand-shake passes one; the leave, mode change and rating
// requests do not, so a failed send of those is not reported to the app.
void sendControl(const std::string& id, std::shared_ptr<VXMessageContent> content,
                 VXIMClient::SendError error = nullptr) {
    VXIMClient::sharedVXIMClient().sendMessage(VXConversationTypeCustomerService, id, std::move(content),
                                               std::nullopt, std::nullopt, nullptr, std::move(error));
}

// A message the library shows in the conversation as received from the service and read.
void deliverLocally(const std::string& id, std::shared_ptr<VXMessageContent> content, bool save) {
    auto message = VXMessage::initWithType(VXConversationTypeCustomerService, id, VXMessageDirectionReceive, 0,
                                           std::move(content));
    // The sender is the service's id even for a robot's greeting; the robot's own name and
    // portrait travel in the user info of the content.
    message->senderUserId = id;
    message->receivedStatus = VXReceivedStatusRead;
    // What insertMessage takes as a received message's read status.
    message->sentStatus = VXReceivedStatusRead;
    static const VXReceiveMessageListener fallbackListener;
    // The cast gives null both for no listener and for one of another type. The delivery takes a
    // reference, so a plain default listener stands in then.
    const auto* listener =
        dynamic_cast<const VXReceiveMessageListener*>(VXIMClient::sharedVXIMClient().state().receiveListener);
    VXDeliverLocalMessage(listener ? *listener : fallbackListener, std::move(message), save);
}

// Holds copies of the texts and not a pointer to the session, because the greeting is delivered
// after the lock is released. The texts come from the hand-shake answer or, when no agent is free,
// from the session.
struct RobotGreeting {
    std::optional<std::string> text;
    std::optional<std::string> name;
    std::optional<std::string> logo;
};

// The robot's greeting as a stored text of the conversation, from the robot when it has a name
// or a portrait. Nothing for an empty greeting.
void deliverGreeting(const std::string& id, const std::optional<std::string>& senderId,
                     const RobotGreeting& greeting) {
    if (isEmpty(greeting.text)) return;
    auto text = VXTextMessage::messageWithContent(greeting.text);
    // One of the two is enough: a robot with a name and no portrait still gets a user info. With
    // neither, the text goes out without one.
    if (!isEmpty(greeting.name) || !isEmpty(greeting.logo)) {
        text->setSenderUserInfo(std::make_shared<VXUserInfo>(senderId, greeting.name, greeting.logo));
    }
    deliverLocally(id, std::move(text), true);
}

// Work decided under the lock and done after it: the greeting, a change request, a leave, a
// notice to store; then the handlers on the main queue in order.
struct Followups {
    std::optional<RobotGreeting> greeting;
    bool requestHuman = false;
    bool leave = false;
    std::optional<std::string> notice;
    std::vector<std::function<void()>> onMainInOrder;
};

// Fills the session from the answer and chooses the opening mode. For a robot-first service this
// queues the success handler, then the mode handler with VXCustomServiceModeRobotWithHuman, and
// sets the greeting. A failed answer returns early and leaves the session as it was.
void handShakeResponse(VXCustomServiceSession& session, const VXCSHandShakeResponseMessage& response,
                       Followups& followups) {
    // A failed or blacklisted hand-shake is never taken as a success: with an error handler it
    // is reported, without one nothing is called.
    if (response.code == 0 || response.isBlack) {
        // A copy of the handler goes into the queued call, so a leave that clears the session's
        // handlers in the meantime does not affect it.
        if (auto error = session.errorBlock) {
            const int code = response.code;
            // Code 0 is looked at first: an answer with code 0, the blacklist flag and the text
            // "x" reports "x", while code 1 with the flag reports the blacklist text along with
            // code 1.
            const std::string text =
                response.code == 0 ? (isEmpty(response.msg) ? kHandShakeFailed : *response.msg) : kBlacklistedAtHandShake;
            followups.onMainInOrder.push_back([error, code, text] { error(code, text); });
        }
        return;
    }
    VXCustomServiceConfig config;
    config.companyName = response.companyName;
    config.isBlack = response.isBlack;
    session.uid = response.uid;
    session.cid = response.cid;
    session.pid = response.pid;
    session.type = response.type;
    // Kept beyond this answer because changeModeResponse greets with them when a human-first
    // service turns out to have no agent.
    session.robotHelloWord = response.robotHelloWord;
    session.robotName = response.robotName;
    session.robotLogo = response.robotLogo;
    if (auto success = session.successBlock) followups.onMainInOrder.push_back([success, config] { success(config); });

    if (response.type == VXCustomServiceTypeRobotOnly || response.type == VXCustomServiceTypeRobotFirst) {
        followups.greeting = RobotGreeting{response.robotHelloWord, response.robotName, response.robotLogo};
    } else if (response.requiredChangMode) {
        // requiredChangMode counts just for the types that do not start with a robot; a robot
        // service ignores it and greets instead.
        followups.requestHuman = true;
    }
    // Types other than the two robot ones report the human mode at once, even when the change
    // request set above has yet to be answered.
    const int mode = response.type == VXCustomServiceTypeRobotOnly    ? VXCustomServiceModeRobot
                     : response.type == VXCustomServiceTypeRobotFirst ? VXCustomServiceModeRobotWithHuman
                                                                      : VXCustomServiceModeHuman;
    if (auto block = session.modeTypeBlock) followups.onMainInOrder.push_back([block, mode] { block(mode); });
}

void changeModeResponse(VXCustomServiceSession& session, const VXCSChangeModeResponseMessage& response,
                        Followups& followups) {
    auto mode = [&](int value) {
        if (auto block = session.modeTypeBlock) followups.onMainInOrder.push_back([block, value] { block(value); });
    };
    switch (response.result) {
        case VXCSChangeModeResponseMessage::kAccepted:
        // Waiting in the queue is reported to the app as the human mode, just like an agent who is
        // there already.
        case VXCSChangeModeResponseMessage::kAcceptedQueued:
            mode(VXCustomServiceModeHuman);
            break;
        case VXCSChangeModeResponseMessage::kNoAgent:
            if (session.type == VXCustomServiceTypeHumanFirst) {
                followups.greeting = RobotGreeting{session.robotHelloWord, session.robotName, session.robotLogo};
                // The session goes on as robot-first. A second answer without an agent then
                // matches neither branch, so the greeting is not repeated.
                session.type = VXCustomServiceTypeRobotFirst;
                mode(VXCustomServiceModeRobotWithHuman);
            } else if (session.type == VXCustomServiceTypeHumanOnly) {
                // A human-only service has no robot to fall back on, so the app is told that there
                // is no mode.
                mode(VXCustomServiceModeNone);
            }
            break;
        case VXCSChangeModeResponseMessage::kBlocked:
            // A block is stored as a notice in the conversation; no handler is called and the
            // session keeps its type.
            followups.notice = isEmpty(response.errMsg) ? std::string(kBlockedAtChange) : *response.errMsg;
            break;
        default:
            break;
    }
}

void terminate(VXCustomServiceSession& session, const VXCSTerminateMessage& end, Followups& followups) {
    // Only the live session the end names: a foreign or late end is swallowed.
    if (session.isQuited || session.cid != end.cid) return;
    // The notice depends on the text alone, so an end with a code other than 0 or 1 can still
    // leave one.
    if (!isEmpty(end.msg)) followups.notice = *end.msg;
    if (end.code == 0) {
        // Copied before the leave is carried out, because stopCustomeService clears quitBlock;
        // reading it afterwards would leave the app without word of the end.
        auto quit = session.quitBlock;
        // The fallback text reaches the quit handler and is not stored: an end without a text adds
        // no notice to the conversation.
        const std::string text = isEmpty(end.msg) ? kSessionEnded : *end.msg;
        followups.leave = true;
        if (quit) followups.onMainInOrder.push_back([quit, text] { quit(text); });
    } else if (end.code == 1) {
        // Code 1 ends the human part and not the session: there is no leave, the handlers stay and
        // the app is told of the robot mode with a human on request.
        if (auto block = session.modeTypeBlock)
            followups.onMainInOrder.push_back([block] { block(VXCustomServiceModeRobotWithHuman); });
    }
}

void update(VXCustomServiceSession& session, const VXCSUpdateMessage& update, Followups& followups) {
    // Taken over before the status is looked at, so it holds even when the status is unknown. From
    // here on an end must name the new cid, and later requests carry it.
    if (update.cid) session.cid = update.cid;
    int mode = -1;
    switch (update.serviceStatus) {
        case 1:
            // Types that have both sides report the robot with a human on request; the remaining
            // ones, human-only included, report the plain robot mode.
            mode = session.type == VXCustomServiceTypeRobotFirst || session.type == VXCustomServiceTypeHumanFirst
                       ? VXCustomServiceModeRobotWithHuman
                       : VXCustomServiceModeRobot;
            break;
        case 2:
            mode = VXCustomServiceModeHuman;
            break;
        case 3:
            mode = VXCustomServiceModeNone;
            break;
        default:
            return;
    }
    if (auto block = session.modeTypeBlock) followups.onMainInOrder.push_back([block, mode] { block(mode); });
}

}  // namespace

void VXIMClient::startCustomService(const std::string& customerServiceId,
                                    VXCustomServiceSession::SuccessBlock onSuccess,
                                    VXCustomServiceSession::ErrorBlock onError,
                                    VXCustomServiceSession::ModeTypeBlock onModeType,
                                    VXCustomServiceSession::QuitBlock onQuit) {
    {
        auto& registry = SessionRegistry::shared();
        std::lock_guard lock(registry.mutex);
        // A fresh session and not a changed old one: restarting an id drops the earlier handlers,
        // identifiers and quit mark together.
        VXCustomServiceSession session;
        session.successBlock = std::move(onSuccess);
        // Copied, where its neighbours are moved, because the send's error handler below needs it
        // as well.
        session.errorBlock = onError;
        session.modeTypeBlock = std::move(onModeType);
        session.quitBlock = std::move(onQuit);
        // Stored before the hand-shake is sent: an answer that found no session would be dropped,
        // and the app would hear nothing.
        registry.sessions[customerServiceId] = std::move(session);
    }
    sendControl(customerServiceId, std::make_shared<VXCSHandShakeMessage>(),
                [this, customerServiceId, onError](int code, int64_t) {
                    // Concerns a hand-shake that could not be sent, as opposed to one the service
                    // refused. The captured copy of the handler is called first, then the session
                    // is left, which also sends a leave message.
                    onMain([this, customerServiceId, onError, code] {
                        if (onError) onError(code, std::nullopt);
                        stopCustomeService(customerServiceId);
                    });
                });
}

void VXIMClient::stopCustomeService(const std::string& customerServiceId) {
    std::shared_ptr<VXCSSuspendMessage> leave;
    {
        auto& registry = SessionRegistry::shared();
        std::lock_guard lock(registry.mutex);
        VXCustomServiceSession* session = registry.find(customerServiceId);
        // Made for an unknown id too, so a leave is sent whether or not a session was found.
        leave = withIdentifiers<VXCSSuspendMessage>(session);
        if (session) {
            // Contents that arrive after this still find the session but call no handlers. Calls
            // already queued on the main queue hold their own copies and still run.
            session->successBlock = nullptr;
            session->errorBlock = nullptr;
            session->modeTypeBlock = nullptr;
            session->quitBlock = nullptr;
            // Makes terminate ignore a later end, so the service's answer to a leave does not set
            // off another one. The identifiers stay, which lets a rating sent after leaving still
            // carry them.
            session->isQuited = true;
        }
    }
    sendControl(customerServiceId, std::move(leave));
}

void VXIMClient::switchToHumanMode(const std::string& customerServiceId) {
    // This is just the request: the mode is reported once the service's answer reaches
    // changeModeResponse.
    sendControl(customerServiceId, withIdentifiersOf<VXCSChangeModeMessage>(customerServiceId));
}

void VXIMClient::evaluateCustomServiceRobotValueSuggest(const std::string& customerServiceId, bool robotValue,
                                                        const std::optional<std::string>& suggest) {
    // The content is not shared with the registry, so the rating's own fields can be set after the
    // lock is released.
    auto rating = withIdentifiersOf<VXCSEvaluateMessage>(customerServiceId);
    rating->isRobotResolved = robotValue;
    rating->suggest = suggest;
    rating->type = VXCSEvaluateMessage::kRatesRobot;
    sendControl(customerServiceId, std::move(rating));
}

void VXIMClient::evaluateCustomServiceKnownledgeIdRobotValue(const std::string& customerServiceId,
                                                             const std::string& knowledgeId, bool robotValue) {
    auto rating = std::make_shared<VXCSEvaluateMessage>();
    // The knowledge id takes the place of the session's cid, so the registry is not asked, and uid
    // and pid keep their defaults.
    rating->cid = knowledgeId;
    rating->isRobotResolved = robotValue;
    rating->type = VXCSEvaluateMessage::kRatesRobot;
    sendControl(customerServiceId, std::move(rating));
}

void VXIMClient::evaluateCustomServiceHumanValueSuggest(const std::string& customerServiceId, int humanValue,
                                                        const std::optional<std::string>& suggest) {
    auto rating = withIdentifiersOf<VXCSEvaluateMessage>(customerServiceId);
    // The value goes out as given, in source; isRobotResolved belongs to robot ratings and keeps
    // its default here.
    rating->source = humanValue;
    rating->suggest = suggest;
    rating->type = VXCSEvaluateMessage::kRatesHuman;
    sendControl(customerServiceId, std::move(rating));
}

void VXIMClient::notifyCustomService(const std::string& customerServiceId, const std::string& warning,
                                     bool saveToDB) {
    deliverLocally(customerServiceId, VXInformationNotificationMessage::notificationWithMessage(warning, std::nullopt),
                   saveToDB);
}

std::optional<VXCustomServiceSession> VXIMClient::customServiceSession(const std::string& customerServiceId) const {
    auto& registry = SessionRegistry::shared();
    std::lock_guard lock(registry.mutex);
    const VXCustomServiceSession* session = registry.find(customerServiceId);
    // A copy, handlers included, so the caller can read it without the lock; changes to it do not
    // reach the registry.
    return session ? std::optional<VXCustomServiceSession>(*session) : std::nullopt;
}

// True means that the message held one of the service's control contents and was used up here,
// even if no session wanted it. False leaves it to the caller as a message of another kind.
bool VXIMClient::onCustomServiceMessageReceived(const std::shared_ptr<VXMessage>& message) {
    if (!message || message->conversationType != VXConversationTypeCustomerService) return false;
    const std::shared_ptr<VXMessageContent>& content = message->content;
    auto handShake = std::dynamic_pointer_cast<VXCSHandShakeResponseMessage>(content);
    auto change = std::dynamic_pointer_cast<VXCSChangeModeResponseMessage>(content);
    auto end = std::dynamic_pointer_cast<VXCSTerminateMessage>(content);
    auto statusUpdate = std::dynamic_pointer_cast<VXCSUpdateMessage>(content);
    // A message without content ends here too, as the casts of a null pointer give null.
    if (!handShake && !change && !end && !statusUpdate) return false;

    const std::string id = message->targetId.value_or("");
    Followups followups;
    {
        auto& registry = SessionRegistry::shared();
        std::lock_guard lock(registry.mutex);
        VXCustomServiceSession* session = registry.find(id);
        // Contents for an id without a session are taken and dropped.
        if (!session) return true;
        if (handShake) handShakeResponse(*session, *handShake, followups);
        if (change) changeModeResponse(*session, *change, followups);
        if (end) terminate(*session, *end, followups);
        if (statusUpdate) update(*session, *statusUpdate, followups);
    }
    // From here on the lock is released, which the change request and the leave rely on because
    // both take it again. The notice comes first, so the text of an end is in the conversation
    // before the leave is sent.
    if (followups.notice) notifyCustomService(id, *followups.notice, true);
    if (followups.greeting) deliverGreeting(id, message->senderUserId, *followups.greeting);
    if (followups.requestHuman) switchToHumanMode(id);
    if (followups.leave) stopCustomeService(id);
    // Queued last and in the order they were gathered, for example success before mode after a
    // hand-shake.
    for (auto& call : followups.onMainInOrder) onMain(std::move(call));
    return true;
}
