#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sandbox/MessagingServer.h"

namespace sandbox {

// The messaging service's groups, discussions and chatrooms: which groups each user is in
// ("uGcmpr" compares the digest of that list, "pGrps" replaces it, "joinGrp"/"exitGrp"),
// the chatrooms and who joined them when ("joinChrm", "joinChrmR", "exitChrm",
// "queryChrmI"), and the discussions it owns ("crDiz", "invtDiz", "quitDiz", "dizInf",
// "pdOpen", "rename", "evctDiz"). Whoever asks is always the signed-in user of the
// connection, never a user id the payload names. All methods are thread-safe; the routes
// `install` registers keep the state alive, so the server may outlive this object.
class GroupService {
  public:
    // Conversation types of membersOf.
    static constexpr int kDiscussion = 2, kGroup = 3, kChatroom = 4;

    // Answer statuses; 0 is success.
    static constexpr uint16_t kBadPayload = 400;  // the payload does not decode, or a value is out of range
    static constexpr uint16_t kForbidden = 403;   // not signed in, not a member, or not the creator
    static constexpr uint16_t kUnknownTarget = 404;  // no such group, discussion, chatroom or member
    static constexpr uint16_t kFull = 507;           // Limits reached

    struct Limits {
        // Groups, discussions and chatrooms together.
        std::size_t targets = 10000;
        std::size_t membersPerTarget = 5000;
    };

    GroupService();
    explicit GroupService(Limits limits);
    ~GroupService();
    GroupService(const GroupService&) = delete;
    GroupService& operator=(const GroupService&) = delete;

    // The demo group "800001" ("珠宝设计交流群": "238514", "561207", "69135588") and the
    // demo chatroom "chatroom-gold" ("黄金行情聊天室", nobody in it). The demo world adds every
    // group of its chatgroups.json besides (DemoMessagingWorld).
    void seedDemo();
    // Server-side state for tests and demos: a group with exactly these members, a chatroom.
    void setGroup(const std::string& groupId, const std::string& name,
                  const std::vector<std::string>& members);
    void addChatroom(const std::string& chatroomId, const std::string& name);

    // Routes the topics above to this service. Call before the server starts.
    void install(MessagingServer& server);
    // The answer to one request, as the installed routes give it.
    [[nodiscard]] MessagingServer::QueryReply answer(const MessagingServer::Session& session,
                                                     const ImRequest& request);

    // Members of a discussion (2), group (3) or chatroom (4), in the order they came in;
    // empty for an unknown target or type.
    [[nodiscard]] std::vector<std::string> membersOf(int type, const std::string& targetId) const;
    // The groups the user is in, ascending.
    [[nodiscard]] std::vector<std::string> groupsOf(const std::string& userId) const;
    // Name of a group, discussion or chatroom; empty when unknown.
    [[nodiscard]] std::string nameOf(int type, const std::string& targetId) const;

    // Group syncs ("pGrps"): how many requests arrived, and a status the next ones are refused
    // with (0 accepts them again).
    [[nodiscard]] std::size_t groupSyncCount() const;
    void refuseGroupSync(uint16_t status);
    // Chatroom joins ("joinChrm", "joinChrmR") are refused with this status (0 accepts them
    // again).
    void refuseChatroomJoins(uint16_t status);

    // The topics the service answers.
    [[nodiscard]] static const std::vector<std::string>& topics();

    // Defined in the source file, used only there.
    struct State;

  private:
    std::shared_ptr<State> state_;
};

}  // namespace sandbox
