#pragma once

#include <string>

#include "im/engine/QueryCommandBase.h"

namespace Vexaro {

class PublishAckListener;

// A query that carries one text in "AddUnpushPeriodInput" `startTime` (a user id, a public
// service id, the user data) and whose outcome is its status, reported to a
// PublishAckListener as (status, "", 0).
class CTextAckCommand : public CAckQueryCommand {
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
