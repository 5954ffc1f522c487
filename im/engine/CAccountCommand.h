#pragma once

#include "im/engine/CCommand.h"

namespace Vexaro {

// Refreshes the followed public services ("pullMp") at every connection; its result
// decides whether public-service messages are filtered by subscription.
class CAccountCommand : public CCommand {
  public:
    CAccountCommand() = default;

    void Execute() override;
    void Decode() override;
    void Complete() override;

    // The status of an answer that does not decode as "PullMpOutput": no usable answer
    // arrived, as after a time-out.
    static constexpr int kUndecodableAnswer = 30003;

  private:
    bool undecodable_ = false;
};

}  // namespace Vexaro
