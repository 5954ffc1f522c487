#pragma once

#include "im/engine/CCommand.h"

namespace Vexaro {

// Pulls every message newer than the stored sync time ("pullMsg"), stores and delivers
// them, and raises the stored sync time to the answer's.
class CSyncMessageCommand : public CCommand {
  public:
    explicit CSyncMessageCommand(bool pull) : pull_(pull ? 1 : 0) {}

    void Execute() override;
    void Decode() override;
    void Complete() override;

  private:
    int pull_ = 0;
};

}  // namespace Vexaro
