#pragma once

#include <vector>

#include "im/engine/GroupRecord.h"
#include "im/engine/QueryCommandBase.h"

namespace Vexaro {

class PublishAckListener;

// Tells the server which groups the user is in: first a digest of the group ids ("uGcmpr"),
// and the full list ("pGrps") only when the server's digest differs; the store's group list
// is replaced once the server took the full list.
class CSyncGroupCommand : public CQueryCommandBase {
  public:
    CSyncGroupCommand(const GroupRecord* groups, int count, PublishAckListener* listener);
    void Execute() override;
    void Decode() override;
    void Complete() override;

  private:
    enum Phase { kDigest = 0, kFullList = 1 };
    std::vector<GroupRecord> groups_;
    PublishAckListener* listener_;
    bool unchanged_ = false;
    int phase_ = kDigest;
};

// Joins one group ("joinGrp") and stores it.
class CJoinGroupCommand : public CAckQueryCommand {
  public:
    CJoinGroupCommand(GroupRecord group, PublishAckListener* listener);
    void Execute() override;

  protected:
    void Apply() override;

  private:
    GroupRecord group_;
};

// Leaves one group ("exitGrp", no payload) and deletes its row and conversation.
class CQuitGroupCommand : public CAckQueryCommand {
  public:
    CQuitGroupCommand(GroupRecord group, PublishAckListener* listener);
    void Execute() override;

  protected:
    void Apply() override;

  private:
    GroupRecord group_;
};

}  // namespace Vexaro
