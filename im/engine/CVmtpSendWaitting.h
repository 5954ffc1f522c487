#pragma once

#include <optional>
#include <string>
#include <vector>

#include "im/engine/ICallback.h"

namespace Vexaro {

class CCommand;

// One entry of the connection's waiting table: the command that waits for the answer to
// a message id, and the commands that sent an identical query meanwhile and wait for the
// same answer. Commands are not owned: each destroys itself when complete.
class CVmtpSendWaitting : public ICallback {
  public:
    CVmtpSendWaitting(double creationTime, CCommand* command);
    ~CVmtpSendWaitting() override = default;

    // Each forwarded to every attached command in order, then to the own command.
    int SetResponseData(const uint8_t* bytes, int length) override;
    void OnResponse(int status, const char* timeText) override;
    void SetMessageUId(const char* text) override;

    void AttachCommand(CCommand* command) { attached_.push_back(command); }
    void SetDigest(const std::string& digest) { digest_ = digest; }
    [[nodiscard]] const std::optional<std::string>& Digest() const { return digest_; }
    [[nodiscard]] double CreationTime() const { return creationTime_; }
    [[nodiscard]] CCommand* Command() const { return command_; }

  private:
    double creationTime_;
    CCommand* command_;
    std::optional<std::string> digest_;
    std::vector<CCommand*> attached_;
};

}  // namespace Vexaro
