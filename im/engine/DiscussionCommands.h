#pragma once

#include <string>
#include <vector>

#include "im/engine/DiscussionRecord.h"
#include "im/engine/QueryCommandBase.h"

namespace Vexaro {

class CreateDiscussionListener;
class DiscussionInfoListener;
class PublishAckListener;

// Creates a discussion ("crDiz" with its name, answered with the new id), then invites the
// users ("invtDiz"); once both succeeded the discussion is stored with the creator first.
class CCreateInviteDiscussionCommand : public CQueryCommandBase {
  public:
    CCreateInviteDiscussionCommand(std::string name, std::vector<std::string> userIds,
                                   CreateDiscussionListener* listener);
    void Execute() override;
    void Decode() override;
    void Complete() override;

  private:
    enum Phase { kCreate = 0, kInvite = 1 };
    void Finish(int status);

    std::string name_;
    std::string discussionId_;
    std::vector<std::string> userIds_;
    CreateDiscussionListener* listener_;
    int phase_ = kCreate;
};

// Invites users into a discussion ("invtDiz") and appends them to its stored members.
class CInviteMemberDiscussionCommand : public CAckQueryCommand {
  public:
    CInviteMemberDiscussionCommand(std::string discussionId, std::vector<std::string> userIds,
                                   PublishAckListener* listener);
    void Execute() override;

  protected:
    void Apply() override;

  private:
    std::string discussionId_;
    std::vector<std::string> userIds_;
};

// Leaves a discussion ("quitDiz") and deletes its row and conversation.
class CQuitDiscussionCommand : public CAckQueryCommand {
  public:
    CQuitDiscussionCommand(std::string discussionId, PublishAckListener* listener);
    void Execute() override;

  protected:
    void Apply() override;

  private:
    std::string discussionId_;
};

// Removes a member from a discussion ("evctDiz") and from its stored members.
class CRemoveMemberDiscussionCommand : public CAckQueryCommand {
  public:
    CRemoveMemberDiscussionCommand(std::string discussionId, std::string userId,
                                   PublishAckListener* listener);
    void Execute() override;

  protected:
    void Apply() override;

  private:
    std::string discussionId_;
    std::string userId_;
};

// Renames a discussion ("rename"); the stored discussion and its conversation take the name.
class CRenameDiscussionCommand : public CAckQueryCommand {
  public:
    CRenameDiscussionCommand(std::string discussionId, std::string name, PublishAckListener* listener);
    void Execute() override;

  protected:
    void Apply() override;

  private:
    std::string discussionId_;
    std::string name_;
};

// Opens (0) or closes (1) a discussion to invitations by its members ("pdOpen").
class CInviteStatusDiscussionCommand : public CAckQueryCommand {
  public:
    CInviteStatusDiscussionCommand(std::string discussionId, int status, PublishAckListener* listener);
    void Execute() override;

  protected:
    void Apply() override;

  private:
    std::string discussionId_;
    int status_;
};

// Fetches a discussion ("dizInf"), stores it and hands it to the listener.
class CDiscussionInfoCommand : public CQueryCommandBase {
  public:
    CDiscussionInfoCommand(std::string discussionId, DiscussionInfoListener* listener);
    void Execute() override;
    void Decode() override;
    void Complete() override;

  private:
    std::string discussionId_;
    DiscussionRecord discussion_;
    DiscussionInfoListener* listener_;
};

}  // namespace Vexaro
