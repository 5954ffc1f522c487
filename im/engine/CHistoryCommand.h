#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "im/engine/QueryCommandBase.h"

namespace Vexaro {

class HistoryMessageListener;
struct MessageRecord;

// Fetches messages of one conversation older than a time from the server. They are handed
// to the listener and never stored. Any failure, the server's or the transport's or an
// answer that does not decode, reaches the listener as 33007.
class CHistoryCommand : public CQueryCommandBase {
  public:
    // recordTime in milliseconds; the user id the command is attached with tells sent
    // messages from received ones. The listener may be null.
    CHistoryCommand(std::string targetId, int conversationType, int64_t recordTime, int count,
                    HistoryMessageListener* listener);
    ~CHistoryCommand() override;

    void Execute() override;
    void Decode() override;
    void Complete() override;

  private:
    std::string targetId_;
    int conversationType_;
    int64_t recordTime_;
    int count_;
    HistoryMessageListener* listener_;
    std::unique_ptr<MessageRecord[]> records_;
    int recordCount_ = 0;
};

}  // namespace Vexaro
