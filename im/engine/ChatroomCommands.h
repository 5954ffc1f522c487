#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "im/engine/ChatroomMemberRecord.h"
#include "im/engine/QueryCommandBase.h"

namespace Vexaro {

class ChatroomInfoListener;
class PublishAckListener;

// Joins a chatroom ("joinChrm", or "joinChrmR" when it must already exist). Unless it is a
// rejoin, the chatroom's stored conversation and messages are dropped first, whatever the
// answer; a successful join pulls the recent messages ("chrmPull").
class CJoinChatroomCommand : public CQueryCommandBase {
  public:
    CJoinChatroomCommand(std::string chatroomId, int conversationType, int messageCount, bool mustExist,
                         bool rejoin, PublishAckListener* listener);
    void Execute() override;
    void Decode() override {}
    void Complete() override;

  private:
    std::string chatroomId_;
    int conversationType_;
    int messageCount_;
    bool mustExist_;
    bool rejoin_;
    PublishAckListener* listener_;
};

// Leaves a chatroom ("exitChrm"); on success its notices are ignored from then on and its
// stored conversation and messages are dropped.
class CQuitChatroomCommand : public CAckQueryCommand {
  public:
    CQuitChatroomCommand(std::string chatroomId, int conversationType, PublishAckListener* listener);
    void Execute() override;

  protected:
    void Apply() override;

  private:
    std::string chatroomId_;
    int conversationType_;
};

// Asks for a chatroom's member total and up to count members in an order ("queryChrmI";
// 0 none, 1 and 2 as the server defines them).
class CQueryChatroomInfoCommand : public CQueryCommandBase {
  public:
    CQueryChatroomInfoCommand(std::string chatroomId, int count, int order, ChatroomInfoListener* listener);
    void Execute() override;
    void Decode() override;
    void Complete() override;

  private:
    std::string chatroomId_;
    int count_;
    int order_;
    ChatroomInfoListener* listener_;
    int total_ = 0;
    std::unique_ptr<ChatroomMemberRecord[]> members_;
    int memberCount_ = 0;
};

}  // namespace Vexaro
