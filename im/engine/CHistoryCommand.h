#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "im/engine/CCommand.h"

namespace Vexaro {

class HistoryMessageListener;
struct MessageRecord;

// Fetches messages of one conversation older than a time from the server. They are handed
// to the listener and never stored. Any failure, the server's or the transport's or an
// answer that does not decode, reaches the listener as 33007.
class CHistoryCommand : public CCommand {
  public:
    static constexpr int kHistoryFailed = 33007;

    // recordTime in milliseconds; currentUserId tells sent messages from received ones.
    // The listener may be null.
    CHistoryCommand(std::string targetId, int conversationType, int64_t recordTime, int count,
                    std::string currentUserId, HistoryMessageListener* listener);
    ~CHistoryCommand() override;

    void Execute() override;
    void Decode() override;
    void Complete() override;

    [[nodiscard]] static const char* TopicFor(int conversationType);

  private:
    std::string targetId_;
    int conversationType_;
    int64_t recordTime_;
    int count_;
    std::string currentUserId_;
    HistoryMessageListener* listener_;
    bool decoded_ = false;
    std::unique_ptr<MessageRecord[]> records_;
    int recordCount_ = 0;
};

}  // namespace Vexaro
