#pragma once

#include <string>

#include "im/engine/QueryCommandBase.h"

namespace Vexaro {

class BizAckListener;
class PublishAckListener;
class PushSettingListener;

// Push blocking of one conversation: set (blocked or not) or queried. Private-like
// conversations (types 1, 5, 6, 7, 8) use the "...PPush" topics, group-like ones (2, 3, 4)
// the "...DPush" topics. The outcome, 100 blocked or 0 not blocked, is written into the
// conversation's user or group row and reported to the listener as (status, value).
class CBlockPushCommand : public CQueryCommandBase {
  public:
    enum Kind {
        kBlockPrivate = 0,
        kUnblockPrivate = 1,
        kBlockGroup = 2,
        kUnblockGroup = 3,
        kQueryPrivate = 4,
        kQueryGroup = 5,
    };
    static constexpr int kBlocked = 100;

    // setMode false queries; blocked is then ignored.
    CBlockPushCommand(std::string targetId, int conversationType, bool blocked, BizAckListener* listener,
                      bool setMode);
    void Execute() override;
    void Decode() override {}
    void Complete() override;

  private:
    Kind kind_;
    std::string targetId_;
    int conversationType_;
    BizAckListener* listener_;
};

// Sets the daily quiet hours ("addUnpush"): a start time "HH:mm:ss" and a span in minutes.
class CAddPushSettingCommand : public CAckQueryCommand {
  public:
    CAddPushSettingCommand(std::string startTime, int spanMinutes, PublishAckListener* listener);
    void Execute() override;

  private:
    std::string startTime_;
    int spanMinutes_;
};

// Removes the quiet hours ("delUnpush").
class CRemovePushSettingCommand : public CAckQueryCommand {
  public:
    explicit CRemovePushSettingCommand(PublishAckListener* listener) : CAckQueryCommand(listener) {}
    void Execute() override;
};

// Reads the quiet hours ("qryUnpush"): the start time and span when the answer's `isUnpush`
// is 1, otherwise "" and 0.
class CQueryPushSettingCommand : public CQueryCommandBase {
  public:
    explicit CQueryPushSettingCommand(PushSettingListener* listener) : listener_(listener) {}
    void Execute() override;
    void Decode() override;
    void Complete() override;

  private:
    PushSettingListener* listener_;
    std::string startTime_;
    int spanMinutes_ = 0;
};

}  // namespace Vexaro
