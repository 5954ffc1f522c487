#pragma once

#include <string>

#include "im/engine/GroupCommandBase.h"

namespace Vexaro {

class PublishAckListener;

// Ends a command whose listener hears OnSuccess or OnError: destroys the command, then calls
// success(*listener) for status 0 or OnError(status) otherwise. Whatever success needs from
// the command must be moved into it beforehand.
template <typename Listener, typename Success>
void FinishWithOutcome(CCommand* command, int status, Listener* listener, Success success) {
    delete command;
    if (listener == nullptr) return;
    if (status == 0)
        success(*listener);
    else
        listener->OnError(status);
}

// A query that carries one text in "AddUnpushPeriodInput" `startTime` (a user id, a public
// service id, the user data) and whose outcome is its status, reported to a
// PublishAckListener as (status, "", 0).
class CTextAckCommand : public CAckGroupCommand {
  public:
    CTextAckCommand(std::string topic, std::string text, PublishAckListener* listener);
    void Execute() override;

  protected:
    [[nodiscard]] const std::string& Text() const { return text_; }

  private:
    std::string topic_;
    std::string text_;
};

}  // namespace Vexaro
