#pragma once

#include <string>

#include "im/engine/AccountCommandBase.h"

namespace Vexaro {

class BizAckListener;
class BlacklistInfoListener;
class PublishAckListener;

// Puts a user on the current user's blacklist ("addBlack"); nothing is stored.
class CAddBlacklistCommand : public CTextAckCommand {
  public:
    CAddBlacklistCommand(const std::string& userId, PublishAckListener* listener)
        : CTextAckCommand("addBlack", userId, listener) {}
};

// Takes a user off the blacklist ("rmBlack"); nothing is stored.
class CRemoveBlacklistCommand : public CTextAckCommand {
  public:
    CRemoveBlacklistCommand(const std::string& userId, PublishAckListener* listener)
        : CTextAckCommand("rmBlack", userId, listener) {}
};

// Whether a user is on the blacklist ("blackStat"). The server answers with its status:
// 1 (listed) reaches the listener as (0, 101), 0 as (0, 0), any other status as (status, 0).
class CBlacklistStatusCommand : public CQueryCommandBase {
  public:
    static constexpr int kListed = 101;

    CBlacklistStatusCommand(std::string userId, BizAckListener* listener);
    void Execute() override;
    void Decode() override {}
    void Complete() override;

  private:
    std::string userId_;
    BizAckListener* listener_;
};

// The blacklist ("getBlack"): the ids of the answer's `users`, empty ones skipped, joined
// by "\n".
class CBlacklistInfoCommand : public CQueryCommandBase {
  public:
    explicit CBlacklistInfoCommand(BlacklistInfoListener* listener) : listener_(listener) {}
    void Execute() override;
    void Decode() override;
    void Complete() override;

  private:
    std::string userIds_;
    BlacklistInfoListener* listener_;
};

}  // namespace Vexaro
