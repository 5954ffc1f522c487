#pragma once

#include <cstdint>
#include <string>

#include "im/engine/CCommand.h"

namespace Vexaro {

// Pulls the messages of one chatroom newer than syncTime ("chrmPull"); stores and
// delivers them under the client's receive lock, then lets the client pull again when
// notices arrived meanwhile.
class CChatMessageCommand : public CCommand {
  public:
    CChatMessageCommand(const std::string& chatroomId, int64_t syncTime, int count);

    void Execute() override;
    void Decode() override;
    void Complete() override;

  private:
    std::string chatroomId_;
    int64_t syncTime_ = 0;
    int count_ = 0;
};

}  // namespace Vexaro
