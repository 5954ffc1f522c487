#pragma once

#include "im/engine/QueryCommandBase.h"

namespace Vexaro {

// Refreshes the followed public services ("pullMp") at every connection; its result
// decides whether public-service messages are filtered by subscription. An answer that does
// not decode as "PullMpOutput" counts as no usable answer, as after a time-out.
class CAccountCommand : public CQueryCommandBase {
  public:
    CAccountCommand() = default;

    void Execute() override;
    void Decode() override;
    void Complete() override;
};

}  // namespace Vexaro
