#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "im/engine/CVmtpPackage.h"

namespace Vexaro {

// PUBLISH from the client: check field, topic, target id, message id, payload.
class CVmtpPublish : public CVmtpPackage {
  public:
    // command is not owned; it is only handed back by GetCommand.
    CVmtpPublish(uint16_t messageId, const void* payload, size_t length, std::string_view topic,
                 std::string_view targetId, int qos, CCommand* command);
    ~CVmtpPublish() override { command_ = nullptr; }

    [[nodiscard]] CCommand* GetCommand() const override { return command_; }

  private:
    CCommand* command_;
};

}  // namespace Vexaro
