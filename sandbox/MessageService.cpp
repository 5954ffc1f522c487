/*
 * Accepts published messages, keeps them in memory and answers the clients' pulls and history
 * queries. A publish is checked, stamped with a time and a uid, and stored under one lock in the
 * conversation's history and, except for chatrooms, in each recipient's stream; the pushes run
 * afterwards from the reply's `after` step. Pulls read the streams, or a chatroom's history,
 * forwards from a sync time, while history queries read conversations backwards. The route
 * handlers share one State, whose mutex is not recursive, so the lookups and the observer are
 * called with it released. Demo messages and messages sent on a user's behalf go into the same
 * store.
 */
#include "sandbox/MessageService.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "sandbox/Clock.h"
#include "sandbox/CustomerService.h"
#include "sandbox/MessagingServer.h"
#include "sandbox/payloads.pb.h"

namespace sandbox {
namespace {

using Message = vexaro::DownStreamMessage;
using Stream = std::deque<Message>;

// Bits of a message's `status` as the client reads them.
constexpr int kAdvancesSync = 1, kRead = 2, kStored = 16, kCounted = 32;
// The sender's registry flags in "sessionId".
constexpr int kSessionStored = 1, kSessionCounted = 2;
// The numeric order matters: readSeeds accepts the range from kPrivate to kPublicServiceLast and
// takes out kSystem, and conversationKey tests the public services as a range.
constexpr int kPrivate = 1, kDiscussion = 2, kGroup = 3, kChatroom = 4,
              kCustomerService = CustomerService::kConversationType, kSystem = 6;
// The two kinds of public service.
constexpr int kPublicServiceFirst = 7, kPublicServiceLast = 8;

// For these types the target is a group of users resolved through the members lookup, the message
// carries a group id, and the conversation is keyed by the target alone.
bool hasMembers(int type) {
    return type == kDiscussion || type == kGroup || type == kChatroom;
}

struct MessageTopic {
    int type = kPrivate;
    bool status = false;  // live only, never stored
};

// The table is built once, on the first call. "pp" yields "ppMsgP" and "ppMsgN" as stored topics
// and "ppMsgS" as a live-only one; a topic not in the table gives nullopt, which onPublish refuses
// as an unknown target.
std::optional<MessageTopic> parseMessageTopic(const std::string& topic) {
    static const std::map<std::string, MessageTopic> topics = [] {
        std::map<std::string, MessageTopic> table;
        for (const auto& [prefix, type] : std::map<std::string, int>{
                 {"pp", kPrivate}, {"pd", kDiscussion}, {"pg", kGroup}, {"pc", kCustomerService}}) {
            table[prefix + "MsgP"] = {type, false};
            table[prefix + "MsgN"] = {type, false};
            table[prefix + "MsgS"] = {type, true};
        }
        table["chatMsg"] = {kChatroom, false};
        table["chatMsgS"] = {kChatroom, true};
        table["pmcMsgN"] = {kPublicServiceFirst, false};
        table["pmpMsgN"] = {kPublicServiceLast, false};
        return table;
    }();
    const auto found = topics.find(topic);
    if (found == topics.end()) return std::nullopt;
    return found->second;
}

// Conversation type of each history query.
const std::map<std::string, int>& historyTopics() {
    // No publish topic carries kSystem and readSeeds refuses it, so "qrySMsg" finds no
    // conversation and is answered with an empty list.
    static const std::map<std::string, int> topics{{"qryPMsg", kPrivate},
                                                   {"qryDMsg", kDiscussion},
                                                   {"qryGMsg", kGroup},
                                                   {"qryCMsg", kCustomerService},
                                                   {"qrySMsg", kSystem}};
    return topics;
}

// One history per conversation: a group's by its id, two users' by the pair. A public
// service's history is asked for as a private one.
std::string conversationKey(int type, const std::string& user, const std::string& target) {
    // Group "g1" gives "3:g1" whoever asks.
    if (hasMembers(type)) return std::to_string(type) + ":" + target;
    if (type >= kPublicServiceFirst && type <= kPublicServiceLast) type = kPrivate;
    // Ordering the two ids makes both directions meet in one history: "bob" to "amy" and "amy" to
    // "bob" both give "1:amy|bob". The type stays in the key, so a customer service conversation
    // is kept apart from a private one.
    return std::to_string(type) + ":" + std::min(user, target) + "|" + std::max(user, target);
}

// Only stored private, discussion and group messages advance the client's sync time: it
// raises its message sync time to the time of every chatroom message carrying that bit.
int statusBits(int session, bool advancesSync, bool read) {
    // A private message sent with both session flags gets 1 + 16 + 32 = 49; the same flags in a
    // chatroom give 48, without the sync bit.
    int bits = advancesSync ? kAdvancesSync : 0;
    if (session & kSessionStored) bits |= kStored;
    if (session & kSessionCounted) bits |= kCounted;
    if (read) bits |= kRead;
    return bits;
}

// Type 1 announces something in the user's own stream and goes without a chatroom id; type 2 names
// the chatroom whose history has grown.
std::string notice(int type, int64_t time, const std::string& chatroomId = {}) {
    vexaro::NotifyMsg message;
    message.set_type(type);
    message.set_time(time);
    if (!chatroomId.empty()) message.set_chrmid(chatroomId);
    return message.SerializeAsString();
}

// Binary search, so the stream must be in ascending time, which keep() maintains. The bound is
// strict: with times 10, 20, 30 and a sync time of 20 the result points at 30, and a client does
// not get its last message again.
Stream::const_iterator firstNewerThan(const Stream& stream, int64_t time) {
    return std::upper_bound(stream.begin(), stream.end(), time,
                            [](int64_t value, const Message& message) { return value < message.datatime(); });
}

MessagingServer::QueryReply refusedQuery(uint16_t status) {
    return {status, {}, true, {}};
}

// Each refusal in onPublish is returned before the clock and the uid counter move and before
// anything is stored, so a refused message leaves no trace in the streams.
MessagingServer::PublishReply refusedPublish(uint16_t status) {
    return {status, {}, 0, 0, true, {}};
}

// One message on its way: what was published and who gets it.
struct Outgoing {
    MessageTopic topic;
    // Kept with the published bytes so that the echo can return the message to its sender under
    // the same topic.
    std::string topicName;
    std::string sender;
    std::string target;
    uint8_t qos = 1;
    // The connection that published. It gets its acknowledgement from the PublishReply, so
    // announce leaves it out of the additional ones.
    int connection = 0;
    std::string published;  // the "UpStreamMessage" bytes as the sender sent them
    Message message;
    std::vector<std::string> recipients;
};

}  // namespace

// Held by shared_ptr in the route handlers and in the `after` steps, so it lives on while one of
// them does, even once the MessageService is gone. The lock guards everything here except the
// constant limits.
struct MessageService::State {
    explicit State(Limits limits) : limits(limits) {}

    const Limits limits;
    mutable std::mutex lock;
    MembersLookup lookup;
    BlacklistLookup blacklistLookup;
    MessageService::Delivery delivery = MessageService::Delivery::Notify;
    Echo echo = Echo::Plain;
    // While set, messages that would be stored are refused with this status; live-only status
    // messages still pass.
    std::optional<uint16_t> publishRefusal;
    MessageService::PrivatePublishObserver privatePublishObserver;
    // Not owned. Null until install(), and until then sendPrivateAs returns false.
    MessagingServer* server = nullptr;
    IncreasingClock clock;
    uint32_t uidCounter = 0;
    // Id of the latest non-plain echo. Zero is skipped, since a plain echo is pushed with id 0.
    uint16_t echoMessageId = 0;
    std::map<std::string, Stream> streams;        // by recipient
    std::map<std::string, Stream> conversations;  // by conversationKey

    // Called without the lock: the lookup belongs to another service.
    std::vector<std::string> members(int type, const std::string& targetId) const {
        // The function is copied under the lock and called after its release, so a setter can
        // replace it meanwhile and the lookup may call back into this service without deadlock.
        MembersLookup current;
        {
            std::lock_guard<std::mutex> guard(lock);
            current = lookup;
        }
        // With no lookup set the list is empty, so the sender counts as no member and publishes to
        // discussions, groups and chatrooms are refused.
        return current ? current(type, targetId) : std::vector<std::string>();
    }

    // Called without the lock, as members.
    bool blacklists(const std::string& recipient, const std::string& sender) const {
        BlacklistLookup current;
        {
            std::lock_guard<std::mutex> guard(lock);
            current = blacklistLookup;
        }
        if (!current) return false;
        // The lookup is asked for the recipient's list, and the sender is searched in it: the
        // recipient decides whom to refuse. With no lookup set nobody is refused.
        const auto refused = current(recipient);
        return std::find(refused.begin(), refused.end(), sender) != refused.end();
    }

    // The rest run under the lock.

    std::string nextUid(int64_t time) {
        char text[40];
        // Time in hexadecimal, then the low 16 bits of the counter: the first uid at 1700000000000
        // ms is "18BCFE56800-0001". The counter part repeats after 65536 messages, so the time is
        // needed to tell uids apart.
        std::snprintf(text, sizeof text, "%011llX-%04X", static_cast<unsigned long long>(time),
                      static_cast<unsigned>(++uidCounter & 0xFFFF));
        return text;
    }

    // Whether the streams of the users and the conversation fit in the limit.
    bool hasRoom(const std::vector<std::string>& users, const std::string& conversation) const {
        // A set, so that a user named twice, as when sendPrivateAs gets the same sender and
        // target, counts as one new stream.
        std::set<std::string> opened;
        for (const auto& user : users)
            if (streams.count(user) == 0) opened.insert(user);
        // User streams and conversations share one limit. A first message to a new user in a new
        // conversation needs two places; one between known parties needs none and is still
        // accepted when the limit is reached. This must be asked before store(), whose operator[]
        // creates missing entries.
        const size_t more = opened.size() + (conversations.count(conversation) == 0 ? 1 : 0);
        return streams.size() + conversations.size() + more <= limits.streams;
    }

    void keep(Stream& stream, const Message& message) {
        // Inserting behind the last message that is not newer keeps the time order the searches
        // rely on, even for late seeds. With a limit of 3, adding 25 to 10, 20, 30 gives 10, 20,
        // 25, 30 and then drops 10. A limit of 0 leaves an existing but empty stream, hence the
        // empty() checks before back() in the pulls.
        stream.insert(firstNewerThan(stream, message.datatime()), message);
        while (stream.size() > limits.messagesPerStream) stream.pop_front();
    }

    // Into the conversation's history and, but for chatrooms, which are pulled from their
    // history, into every recipient's stream.
    void store(const Message& message, const std::string& conversation,
               const std::vector<std::string>& recipients) {
        keep(conversations[conversation], message);
        if (message.type() == kChatroom) return;
        for (const auto& user : recipients) keep(streams[user], message);
    }
};

namespace {

using MessageState = MessageService::State;

// The pushes that follow a publish's acknowledgement.
void announce(MessagingServer& server, const Outgoing& outgoing, MessageService::Delivery mode,
              MessageService::Echo echo, uint16_t echoId) {
    const Message& message = outgoing.message;
    const int type = message.type();
    // The recipient sees a group message under the group's id and any other under the sender's id,
    // which is the conversation's other side from its point of view.
    const std::string pushTarget = hasMembers(type) ? outgoing.target : outgoing.sender;
    for (const auto& user : outgoing.recipients) {
        // A status message is pushed whole in either delivery mode, because it was never stored
        // and could not be pulled later. A chatroom message is always announced by a notice naming
        // the room, so the delivery mode decides only for the remaining types.
        if (outgoing.topic.status)
            server.pushToUser(user, "s_msg", pushTarget, 0, message.SerializeAsString());
        else if (type == kChatroom)
            server.pushToUser(user, "s_ntf", pushTarget, 1, notice(2, message.datatime(), outgoing.target));
        else if (mode == MessageService::Delivery::Direct)
            server.pushToUser(user, "s_msg", pushTarget, 1, message.SerializeAsString());
        else
            server.pushToUser(user, "s_ntf", pushTarget, 1, notice(1, message.datatime()));
    }
    if (outgoing.topic.status) return;

    // A non-plain echo carries an id that an acknowledgement can refer to later; a plain one goes
    // with id 0 and needs nothing more.
    const bool plain = echo == MessageService::Echo::Plain;
    server.pushToUser(outgoing.sender, outgoing.topicName, outgoing.target, outgoing.qos, outgoing.published,
                      outgoing.connection, !plain, plain ? 0 : echoId);
    if (plain || echo == MessageService::Echo::PendingUnacknowledged) return;
    // The acknowledgement carries the time in two parts: 1700000000123 ms becomes 1700000000
    // seconds and 123 milliseconds, as in onPublish's reply.
    const auto seconds = static_cast<uint32_t>(message.datatime() / 1000);
    const auto millis = static_cast<uint16_t>(message.datatime() % 1000);
    for (const int connection : server.connectionsOf(outgoing.sender)) {
        if (connection == outgoing.connection) continue;
        // Pending confirms the echo with the message's real time and uid; the one mode left at
        // this point reports kForbidden with zero time and an empty uid, although the message
        // itself was stored.
        if (echo == MessageService::Echo::Pending)
            server.sendPubAck(connection, echoId, seconds, 0, millis, message.msgid(), true);
        else
            server.sendPubAck(connection, echoId, 0, MessageService::kForbidden, 0, "", true);
    }
}

// onPublish asks only for types with members, so the default is not reached from there.
uint16_t notMemberStatus(int type) {
    switch (type) {
        case kDiscussion: return MessageService::kNotInDiscussion;
        case kGroup: return MessageService::kNotInGroup;
        case kChatroom: return MessageService::kNotInChatroom;
        default: return MessageService::kForbidden;
    }
}

MessagingServer::PublishReply onPublish(const std::shared_ptr<MessageState>& state, MessagingServer* server,
                                        const MessagingServer::Session& session, const ImRequest& request,
                                        uint8_t qos) {
    // The checks run before the lock is taken for storing, because the members and blacklist
    // lookups take it themselves. The pushes wait for the reply's `after` step.
    const auto topic = parseMessageTopic(request.topic);
    if (!topic || request.targetId.empty()) return refusedPublish(MessageService::kUnknownTarget);
    if (session.userId.empty()) return refusedPublish(MessageService::kForbidden);
    // The size is tested before parsing, so that an oversized payload is refused without the work
    // of decoding it.
    if (request.payload.size() > state->limits.payloadBytes) return refusedPublish(MessageService::kTooLarge);
    vexaro::UpStreamMessage published;
    if (!published.ParseFromString(request.payload)) return refusedPublish(MessageService::kBadPayload);

    // Shared, because the `after` step uses it once this function has returned, and copies of that
    // step then refer to one message.
    auto outgoing = std::make_shared<Outgoing>();
    outgoing->topic = *topic;
    outgoing->topicName = request.topic;
    outgoing->sender = session.userId;
    outgoing->target = request.targetId;
    outgoing->qos = qos;
    outgoing->connection = session.connection;
    outgoing->published = request.payload;
    if (!topic->status) {
        std::optional<uint16_t> refusal;
        {
            std::lock_guard<std::mutex> guard(state->lock);
            refusal = state->publishRefusal;
        }
        if (refusal) return refusedPublish(*refusal);
    }
    if (hasMembers(topic->type)) {
        auto members = state->members(topic->type, request.targetId);
        // The sender must be among the members and is then taken out of the recipients: it learns
        // of its own message through the acknowledgement and the echo, not through a push as a
        // recipient.
        if (std::find(members.begin(), members.end(), session.userId) == members.end())
            return refusedPublish(notMemberStatus(topic->type));
        std::erase(members, session.userId);
        outgoing->recipients = std::move(members);
    } else {
        // Only private messages consult the blacklist; customer service and public service targets
        // are reached without it.
        if (topic->type == kPrivate && state->blacklists(request.targetId, session.userId))
            return refusedPublish(MessageService::kBlacklisted);
        outgoing->recipients = {request.targetId};
    }

    Message& message = outgoing->message;
    // The sender comes from the session, not from the payload, which contributes only the class
    // name, the content and the session flags.
    message.set_fromuserid(session.userId);
    message.set_type(topic->type);
    if (hasMembers(topic->type)) message.set_groupid(request.targetId);
    message.set_classname(published.classname());
    message.set_content(published.content());
    message.set_status(statusBits(published.sessionid(), !topic->status && topic->type != kChatroom, false));

    MessageService::Delivery mode;
    MessageService::Echo echo;
    uint16_t echoId = 0;
    {
        // Room check, time, uid and storing happen under a single lock: another publish can
        // neither take the room just found nor slip in between drawing a time and storing with it.
        std::lock_guard<std::mutex> guard(state->lock);
        const std::string conversation = conversationKey(topic->type, session.userId, request.targetId);
        // A chatroom message lives in the chatroom's history only.
        const std::vector<std::string> noStreams;
        const auto& streams = topic->type == kChatroom ? noStreams : outgoing->recipients;
        if (!topic->status && !state->hasRoom(streams, conversation))
            return refusedPublish(MessageService::kFull);
        // Drawn for status messages too, since their pushes and acknowledgements also carry a time
        // and a uid.
        const int64_t time = state->clock.next();
        message.set_datatime(time);
        message.set_msgid(state->nextUid(time));
        if (!topic->status) state->store(message, conversation, outgoing->recipients);
        // Copied here so that the pushes follow the settings in force when the message was
        // accepted, even if a setter runs before `after` does.
        mode = state->delivery;
        echo = state->echo;
        if (echo != MessageService::Echo::Plain) {
            // After 65535 the 16-bit counter wraps to 0, and the second increment moves it on to
            // 1.
            if (++state->echoMessageId == 0) ++state->echoMessageId;
            echoId = state->echoMessageId;
        }
    }

    MessagingServer::PublishReply reply;
    reply.uid = message.msgid();
    reply.seconds = static_cast<uint32_t>(message.datatime() / 1000);
    reply.millis = static_cast<uint16_t>(message.datatime() % 1000);
    reply.after = [state, server, outgoing, mode, echo, echoId] {
        announce(*server, *outgoing, mode, echo, echoId);
        // The observer hears only of stored private messages, after their pushes.
        if (outgoing->topic.status || outgoing->message.type() != kPrivate) return;
        MessageService::PrivatePublishObserver observer;
        {
            // Copied and then called without the lock, so that the observer may answer through
            // sendPrivateAs, which takes the lock itself.
            std::lock_guard<std::mutex> guard(state->lock);
            observer = state->privatePublishObserver;
        }
        const Message& sent = outgoing->message;
        if (observer) observer(outgoing->sender, outgoing->target, sent.classname(), sent.content());
    };
    return reply;
}

std::string historyAnswer(const std::vector<Message>& messages, int64_t syncTime) {
    vexaro::HistoryMessagesOuput answer;
    for (const auto& message : messages) *answer.add_list() = message;
    answer.set_synctime(syncTime);
    return answer.SerializeAsString();
}

// "pullMsg": the user's messages newer than the sync time, oldest first, a page at most.
MessagingServer::QueryReply onPull(const std::shared_ptr<MessageState>& state, MessagingServer* server,
                                   const MessagingServer::Session& session, const ImRequest& request) {
    vexaro::SyncRequestMsg pull;
    if (!pull.ParseFromString(request.payload)) return refusedQuery(MessageService::kBadPayload);
    if (session.userId.empty()) return refusedQuery(MessageService::kForbidden);
    std::vector<Message> page;
    int64_t newest = 0;
    bool more = false;
    {
        std::lock_guard<std::mutex> guard(state->lock);
        const auto found = state->streams.find(session.userId);
        if (found != state->streams.end()) {
            const Stream& stream = found->second;
            // With a page size of 2 and messages at 10, 20, 30, a pull from 0 returns 10 and 20
            // with sync time 20, and the notice carries 30; the pull it causes starts behind 20
            // and returns the last one.
            auto it = firstNewerThan(stream, pull.synctime());
            for (; it != stream.end() && page.size() < state->limits.pageSize; ++it) page.push_back(*it);
            more = it != stream.end();
            if (!stream.empty()) newest = stream.back().datatime();
        }
    }
    // An empty page returns the client's own sync time, so it neither goes back nor skips ahead.
    // Otherwise it is the time of the last message in the page, not of the stream, or the
    // remainder would be lost to the next pull.
    MessagingServer::QueryReply reply{
        0, historyAnswer(page, page.empty() ? pull.synctime() : page.back().datatime()), true, {}};
    // A notice right behind the answer makes the client pull the rest.
    if (more)
        reply.after = [server, user = session.userId, newest] {
            server->pushToUser(user, "s_ntf", "", 1, notice(1, newest));
        };
    return reply;
}

// "chrmPull": the chatroom's messages newer than the sync time; the newest `count` of them,
// or with count 0 all of them, a page at most (then a notice for the rest).
MessagingServer::QueryReply onChatroomPull(const std::shared_ptr<MessageState>& state,
                                           MessagingServer* server, const MessagingServer::Session& session,
                                           const ImRequest& request) {
    vexaro::ChrmPullMsg pull;
    if (!pull.ParseFromString(request.payload)) return refusedQuery(MessageService::kBadPayload);
    if (session.userId.empty()) return refusedQuery(MessageService::kForbidden);
    if (request.targetId.empty()) return refusedQuery(MessageService::kUnknownTarget);
    std::vector<Message> page;
    int64_t newest = 0;
    bool more = false;
    {
        std::lock_guard<std::mutex> guard(state->lock);
        const auto found =
            state->conversations.find(conversationKey(kChatroom, session.userId, request.targetId));
        if (found != state->conversations.end()) {
            const Stream& stream = found->second;
            auto first = firstNewerThan(stream, pull.synctime());
            const auto newer = static_cast<size_t>(stream.end() - first);
            // With 50 newer messages and a page size of 20, count 10 gives the newest 10, while
            // count 0 gives the oldest 20 and a notice for the other 30. A negative count is
            // treated like 0.
            const size_t wanted = std::min(pull.count() > 0 ? static_cast<size_t>(pull.count()) : newer,
                                           state->limits.pageSize);
            if (pull.count() > 0 && newer > wanted) first += static_cast<std::ptrdiff_t>(newer - wanted);
            page.assign(first, first + static_cast<std::ptrdiff_t>(std::min(wanted, newer)));
            // A pull with a count skips the older messages on purpose, so only one without a count
            // is followed by a notice.
            more = pull.count() <= 0 && newer > wanted;
            if (!stream.empty()) newest = stream.back().datatime();
        }
    }
    MessagingServer::QueryReply reply{
        0, historyAnswer(page, page.empty() ? pull.synctime() : page.back().datatime()), true, {}};
    if (more)
        reply.after = [server, user = session.userId, chatroom = request.targetId, newest] {
            server->pushToUser(user, "s_ntf", chatroom, 1, notice(2, newest, chatroom));
        };
    return reply;
}

// History of a conversation: older than `dataTime` (0: from the newest), newest first.
MessagingServer::QueryReply onHistory(const std::shared_ptr<MessageState>& state, int type,
                                      const MessagingServer::Session& session, const ImRequest& request) {
    vexaro::HistoryMessageInput query;
    if (!query.ParseFromString(request.payload)) return refusedQuery(MessageService::kBadPayload);
    if (session.userId.empty()) return refusedQuery(MessageService::kForbidden);
    if (query.targetid().empty()) return refusedQuery(MessageService::kUnknownTarget);
    if (hasMembers(type)) {
        // Looked up before the lock below is taken, because members() locks too.
        const auto members = state->members(type, query.targetid());
        if (std::find(members.begin(), members.end(), session.userId) == members.end())
            return refusedQuery(MessageService::kForbidden);
    }
    // Negative sizes become 0 before the conversion to an unsigned type, where they would turn
    // into huge values; the answer is then an empty page.
    const size_t size = std::min(static_cast<size_t>(std::max(query.size(), 0)), state->limits.pageSize);
    std::vector<Message> page;
    {
        std::lock_guard<std::mutex> guard(state->lock);
        const auto found = state->conversations.find(conversationKey(type, session.userId, query.targetid()));
        if (found != state->conversations.end()) {
            const Stream& stream = found->second;
            // The bound leaves out a message at exactly the given time. With times 10, 20, 30, 40,
            // a query from 40 with size 2 walks back over 30 and 20.
            auto end =
                query.datatime() > 0
                    ? std::lower_bound(stream.begin(), stream.end(), query.datatime(),
                                       [](const Message& m, int64_t value) { return m.datatime() < value; })
                    : stream.end();
            while (end != stream.begin() && page.size() < size) page.push_back(*--end);
        }
    }
    // The returned sync time is that of the oldest message in the page, so passing it as the next
    // query's time continues right before it.
    return {0, historyAnswer(page, page.empty() ? query.datatime() : page.back().datatime()), true, {}};
}

// Ten years of 365 days, 5256000 minutes. The bound keeps the conversion to milliseconds far
// inside the 64-bit range.
constexpr int kMaxMinutesAgo = 10 * 365 * 24 * 60;

struct Seed {
    std::string from;
    int type = kPrivate;
    std::string to;
    int64_t time = 0;
    std::string classname;
    std::string content;
    bool read = false;
};

// One bad entry refuses the whole list; the error counts messages from 1. `now` is passed in so
// that the seeds of several files count back from the same moment.
std::optional<std::vector<Seed>> readSeeds(const nlohmann::json& json, int64_t now, std::string& error) {
    if (!json.is_object() || !json.contains("messages") || !json["messages"].is_array()) {
        error = "no \"messages\" list";
        return std::nullopt;
    }
    std::vector<Seed> seeds;
    for (const auto& entry : json["messages"]) {
        // A missing or non-string field reads as empty, which the check below turns into an error
        // for the sender and the target.
        const auto text = [&entry](const char* key) {
            const auto found = entry.find(key);
            return found != entry.end() && found->is_string() ? found->get<std::string>() : std::string();
        };
        Seed seed;
        // The order of the tests matters: reading a key of a const json object requires that the
        // key exists, so each contains() comes before its access.
        if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_number_integer() ||
            !entry.contains("minutesAgo") || !entry["minutesAgo"].is_number() || entry["minutesAgo"] < 0 ||
            entry["minutesAgo"] > kMaxMinutesAgo) {
            error = "message " + std::to_string(seeds.size() + 1) + " lacks its type or minutesAgo";
            return std::nullopt;
        }
        seed.from = text("from");
        seed.to = text("to");
        seed.type = entry["type"].get<int>();
        if (seed.from.empty() || seed.to.empty() || seed.type < kPrivate || seed.type > kPublicServiceLast ||
            seed.type == kSystem) {
            error = "message " + std::to_string(seeds.size() + 1) + " has no sender, target or known type";
            return std::nullopt;
        }
        // Fractions of a minute are allowed: 1.5 minutes are 90000 ms.
        seed.time = seededMoment(now, std::llround(entry["minutesAgo"].get<double>() * 60000));
        // Only an absent class name gets the text default; one that is present but not a string
        // becomes empty.
        seed.classname = entry.contains("classname") ? text("classname") : "VX:TxtMsg";
        const auto content = entry.find("content");
        // Content may be written as plain JSON in the file: an object is stored as its serialized
        // text, a string as it stands, and absent content as an empty string.
        seed.content = content == entry.end() ? ""
                       : content->is_string() ? content->get<std::string>()
                                              : content->dump();
        seed.read = entry.contains("read") && entry["read"].is_boolean() && entry["read"].get<bool>();
        seeds.push_back(std::move(seed));
    }
    return seeds;
}

// Distinct times in order, so that paging by time never splits two messages of one time.
void orderByTime(std::vector<Seed>& seeds) {
    // A stable sort keeps messages of equal time in the order they were listed.
    std::stable_sort(seeds.begin(), seeds.end(), [](const Seed& a, const Seed& b) { return a.time < b.time; });
    // Each time is pushed at least 1 ms past the one before it, so 100, 100, 101 becomes 100, 101,
    // 102.
    for (size_t i = 1; i < seeds.size(); ++i) seeds[i].time = std::max(seeds[i].time, seeds[i - 1].time + 1);
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    // An empty search text matches at every position, so the loop would not end.
    if (from.empty()) return;
    // The search resumes behind the inserted text, so a replacement that contains the searched
    // text is not replaced again.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

MessageService::MessageService() : MessageService(Limits{}) {}
MessageService::MessageService(Limits limits) : state_(std::make_shared<State>(limits)) {}
MessageService::~MessageService() = default;

bool MessageService::loadDemo(const std::string& file, std::string* error) {
    return loadDemo(std::vector<std::string>{file}, {}, error);
}

// All files are read before anything is stored, so a failed load leaves the store as it was.
bool MessageService::loadDemo(const std::vector<std::string>& files, const DemoWording& wording,
                              std::string* error) {
    // The moment the demo messages count back from, in whole seconds as the demo backend's.
    const int64_t now = nowMillis() / 1000 * 1000;
    std::vector<Seed> seeds;
    for (const auto& file : files) {
        std::ifstream in(file);
        // A file that cannot be opened is skipped without an error; one that opens but cannot be
        // read as demo messages fails the load.
        if (!in) continue;
        std::string reason;
        std::optional<std::vector<Seed>> read;
        try {
            // Parsing reports bad syntax through is_discarded() instead of throwing; the catch
            // below is for exceptions raised while readSeeds takes values out.
            const auto json = nlohmann::json::parse(in, nullptr, false);
            if (!json.is_discarded()) read = readSeeds(json, now, reason);
        } catch (const nlohmann::json::exception&) {
            read.reset();
        }
        if (!read) {
            if (error)
                *error = "cannot read the demo messages of " + file + (reason.empty() ? "" : ": " + reason);
            return false;
        }
        seeds.insert(seeds.end(), read->begin(), read->end());
    }
    // Ordered over all files together, and before the wording step, which is given each seed's
    // final time.
    orderByTime(seeds);
    for (auto& seed : seeds) {
        for (const auto& [from, to] : wording.substitutions) replaceAll(seed.content, from, to);
        if (wording.dated) seed.content = wording.dated(seed.content, seed.time);
    }
    // Parallel to the seeds by index, and filled before the lock is taken because members() takes
    // it.
    std::vector<std::vector<std::string>> recipients;
    for (const auto& seed : seeds) {
        auto members =
            hasMembers(seed.type) ? state_->members(seed.type, seed.to) : std::vector<std::string>{seed.to};
        // The sender gets a copy of its own below; without this it would find a message to a group
        // it belongs to twice in its stream.
        std::erase(members, seed.from);
        recipients.push_back(std::move(members));
    }
    std::lock_guard<std::mutex> guard(state_->lock);
    for (size_t i = 0; i < seeds.size(); ++i) {
        const Seed& seed = seeds[i];
        Message message;
        message.set_fromuserid(seed.from);
        message.set_type(seed.type);
        if (hasMembers(seed.type)) message.set_groupid(seed.to);
        message.set_classname(seed.classname);
        message.set_content(seed.content);
        message.set_datatime(seed.time);
        message.set_status(statusBits(kSessionStored | kSessionCounted, seed.type != kChatroom, seed.read));
        message.set_msgid(state_->nextUid(seed.time));
        state_->clock.passed(seed.time);
        state_->store(message, conversationKey(seed.type, seed.from, seed.to), recipients[i]);
        // Chatroom messages are pulled from the room's history, so the sender needs no copy in a
        // stream.
        if (seed.type == kChatroom) continue;
        // The sender's copy: read, not counted, and marked as the user's own; a private
        // message names the other side as its sender, which is the conversation's target.
        Message own = message;
        own.set_direction(1);
        own.set_status(kAdvancesSync | kStored | kRead);
        // Group and discussion copies keep the real sender, since their group id already names the
        // conversation.
        if (!hasMembers(seed.type)) own.set_fromuserid(seed.to);
        state_->keep(state_->streams[seed.from], own);
    }
    return true;
}

// The handlers capture the shared state instead of this object, so they stay valid after its
// destruction. The server is held by plain pointer and must outlive their use; a later install on
// another server makes that one the target of sendPrivateAs.
void MessageService::install(MessagingServer& server) {
    auto state = state_;
    MessagingServer* target = &server;
    {
        std::lock_guard<std::mutex> guard(state->lock);
        state->server = target;
    }
    server.routePublish(
        [state, target](const MessagingServer::Session& session, const ImRequest& request, uint8_t qos) {
            return onPublish(state, target, session, request, qos);
        });
    server.routeQuery("pullMsg",
                      [state, target](const MessagingServer::Session& session, const ImRequest& request) {
                          return onPull(state, target, session, request);
                      });
    server.routeQuery("chrmPull",
                      [state, target](const MessagingServer::Session& session, const ImRequest& request) {
                          return onChatroomPull(state, target, session, request);
                      });
    for (const auto& [topic, type] : historyTopics())
        server.routeQuery(
            topic, [state, type = type](const MessagingServer::Session& session, const ImRequest& request) {
                return onHistory(state, type, session, request);
            });
}

void MessageService::setMembersLookup(MembersLookup lookup) {
    std::lock_guard<std::mutex> guard(state_->lock);
    state_->lookup = std::move(lookup);
}

void MessageService::setBlacklistLookup(BlacklistLookup lookup) {
    std::lock_guard<std::mutex> guard(state_->lock);
    state_->blacklistLookup = std::move(lookup);
}

// Applies to messages accepted from now on; one already accepted is announced in the mode it was
// stored with.
void MessageService::setDelivery(Delivery delivery) {
    std::lock_guard<std::mutex> guard(state_->lock);
    state_->delivery = delivery;
}

void MessageService::setEcho(Echo echo) {
    std::lock_guard<std::mutex> guard(state_->lock);
    state_->echo = echo;
}

// nullopt lifts the refusal.
void MessageService::setPublishRefusal(std::optional<uint16_t> status) {
    std::lock_guard<std::mutex> guard(state_->lock);
    state_->publishRefusal = status;
}

void MessageService::setClock(std::function<int64_t()> nowMillis) {
    std::lock_guard<std::mutex> guard(state_->lock);
    state_->clock.follow(std::move(nowMillis));
}

void MessageService::setPrivatePublishObserver(PrivatePublishObserver observer) {
    std::lock_guard<std::mutex> guard(state_->lock);
    state_->privatePublishObserver = std::move(observer);
}

// Skips the blacklist, the publish refusal and the payload limit, and does not notify the private
// publish observer, so an observer that answers this way does not trigger itself. Returns false,
// with nothing stored, before install() or when there is no room.
bool MessageService::sendPrivateAs(const std::string& from, const std::string& to,
                                   const std::string& classname, const std::string& content) {
    MessagingServer* server = nullptr;
    int64_t time = 0;
    {
        std::lock_guard<std::mutex> guard(state_->lock);
        server = state_->server;
        const std::string conversation = conversationKey(kPrivate, from, to);
        // Both users are counted, because the sender's copy may open a stream as well.
        if (!server || !state_->hasRoom({from, to}, conversation)) return false;
        time = state_->clock.next();
        Message message;
        message.set_fromuserid(from);
        message.set_type(kPrivate);
        message.set_classname(classname);
        message.set_content(content);
        message.set_datatime(time);
        message.set_status(statusBits(kSessionStored | kSessionCounted, true, false));
        message.set_msgid(state_->nextUid(time));
        state_->store(message, conversation, {to});
        // The sender's copy, as a seeded message's: its own, read, naming the other side.
        Message own = message;
        own.set_direction(1);
        own.set_status(kAdvancesSync | kStored | kRead);
        own.set_fromuserid(to);
        state_->keep(state_->streams[from], own);
    }
    // Pushed after the lock is released. Both sides get a notice whatever the delivery mode, the
    // sender too, since its copy was stored in its stream without its client having published it.
    for (const auto& user : {to, from}) server->pushToUser(user, "s_ntf", from, 1, notice(1, time));
    return true;
}

// Counts entries in user streams, not in conversation histories: a private message from
// sendPrivateAs counts twice, for the recipient and the sender's copy, a published one once, and a
// chatroom message not at all.
std::size_t MessageService::storedCount() const {
    std::lock_guard<std::mutex> guard(state_->lock);
    size_t count = 0;
    for (const auto& [user, stream] : state_->streams) count += stream.size();
    return count;
}

}  // namespace sandbox
