#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sandbox {

class MessagingServer;

// The messaging service's message carrier: takes the messages clients publish, keeps each
// user's stream of received messages and each conversation's history, tells connected
// recipients, and answers pulls ("pullMsg", "chrmPull") and history queries ("qryPMsg",
// "qryDMsg", "qryGMsg", "qryCMsg", "qrySMsg").
//
// Every message gets a UID and a server time in milliseconds that is strictly increasing
// over the whole service, so that a pull by time never skips or repeats a message. The
// sender is always the signed-in user of the connection, never anything the payload says.
// Nothing a client sends is logged. All methods are thread-safe; the routes `install`
// registers keep the service's state alive, so the server may outlive this object.
//
// Demo file (loadDemo), JSON:
//   {"messages": [{"from": id, "type": 1|2|3|4|5, "to": user, group or chatroom id,
//                  "minutesAgo": number, "classname": text (default "VX:TxtMsg"),
//                  "content": text or object (an object is kept as its compact JSON),
//                  "read": bool (optional)}]}
// Seeded messages reach the recipients' streams with times in the past, "minutesAgo" before the
// load placed in waking hours as every seed of the demo world is (seededMoment); the sender's own
// stream gets them too, marked as sent by the user, so that a fresh login shows both sides.
class MessageService {
  public:
    // Members of a discussion (2), group (3) or chatroom (4).
    using MembersLookup = std::function<std::vector<std::string>(int type, const std::string& targetId)>;
    // The users whose private messages a user refuses.
    using BlacklistLookup = std::function<std::vector<std::string>(const std::string& userId)>;

    // How a connected recipient learns of a stored private, discussion or group message:
    // a notice ("s_ntf") after which it pulls, or the message itself ("s_msg", QoS 1).
    // Chatroom messages are always announced by a chatroom notice.
    enum class Delivery { Notify, Direct };

    // What the sender's other connections get of a message it sent: the message as published
    // (Plain), or the message flagged duplicate with a message id, pending until the
    // acknowledgement that follows it (Pending: success with the UID and time; PendingRefused:
    // a refusal; PendingUnacknowledged: no acknowledgement at all).
    enum class Echo { Plain, Pending, PendingRefused, PendingUnacknowledged };

    struct Limits {
        // Oldest messages are dropped beyond this, per user stream and per conversation.
        std::size_t messagesPerStream = 1000;
        // Streams plus conversations; a message that would open one more is refused.
        std::size_t streams = 10000;
        // Most messages in one answer.
        std::size_t pageSize = 200;
        // Largest payload a publish may carry.
        std::size_t payloadBytes = 256 * 1024;
    };

    // Answer statuses (PUBACK or QUERYACK); 0 is success.
    static constexpr uint16_t kBadPayload = 400;     // the payload does not decode
    static constexpr uint16_t kForbidden = 403;      // not signed in, or not a member
    static constexpr uint16_t kUnknownTarget = 404;  // no such topic, or no target
    static constexpr uint16_t kBlacklisted = 405;    // the recipient blacklisted the sender
    static constexpr uint16_t kTooLarge = 413;       // payload over Limits::payloadBytes
    static constexpr uint16_t kFull = 507;           // Limits::streams reached
    // A post into a discussion, group or chatroom the sender is not a member of.
    static constexpr uint16_t kNotInDiscussion = 21406;
    static constexpr uint16_t kNotInGroup = 22406;
    static constexpr uint16_t kNotInChatroom = 23406;

    MessageService();
    explicit MessageService(Limits limits);
    ~MessageService();
    MessageService(const MessageService&) = delete;
    MessageService& operator=(const MessageService&) = delete;

    // Seeds the demo messages of a file. A missing file seeds nothing and succeeds; a file
    // that cannot be read as described above seeds nothing and fails with `error` set.
    [[nodiscard]] bool loadDemo(const std::string& file, std::string* error = nullptr);
    // How the demo messages' contents are written out: each key of `substitutions` is replaced by
    // its value (the demo bodies name "{files}" for the file server's address), then `dated`
    // writes the content as of the message's time (the times it names, from then; none: as is).
    struct DemoWording {
        std::map<std::string, std::string> substitutions;
        std::function<std::string(const std::string& content, int64_t writtenAt)> dated{};
    };
    // Seeds the demo messages of several files as one list, their times ordered across the
    // files, their contents written out by `wording`. Missing files seed nothing; one file that
    // cannot be read seeds nothing of any and fails.
    [[nodiscard]] bool loadDemo(const std::vector<std::string>& files, const DemoWording& wording,
                                std::string* error = nullptr);

    // Routes the message topics and queries of the server to this service. Call before
    // the server starts.
    void install(MessagingServer& server);

    // Without a lookup, discussions, groups and chatrooms have no members.
    void setMembersLookup(MembersLookup lookup);
    // Without one, no private message is refused for a blacklist.
    void setBlacklistLookup(BlacklistLookup lookup);
    void setDelivery(Delivery delivery);
    void setEcho(Echo echo);
    // Every later publish of a stored or counted message is refused with this status (none:
    // published as usual); status messages still pass.
    void setPublishRefusal(std::optional<uint16_t> status);
    // Where the times of messages published or sent from now on come from (milliseconds since
    // 1970); none is the wall clock. They still never go back.
    void setClock(std::function<int64_t()> nowMillis);

    // Told of every stored private message a connected user published, after its
    // acknowledgement (on the server's thread): sender, recipient, class name, content.
    using PrivatePublishObserver =
        std::function<void(const std::string& from, const std::string& to, const std::string& classname,
                           const std::string& content)>;
    void setPrivatePublishObserver(PrivatePublishObserver observer);
    // Stores a private message of `from` to `to` as if `from` had published it, and announces it
    // to both users' connections (the sender's other devices see it too). False when the service
    // is not installed on a server or its streams are full.
    bool sendPrivateAs(const std::string& from, const std::string& to, const std::string& classname,
                       const std::string& content);

    // Messages kept in all users' streams.
    [[nodiscard]] std::size_t storedCount() const;

    // Defined in the source file, used only there.
    struct State;

  private:
    std::shared_ptr<State> state_;
};

}  // namespace sandbox
