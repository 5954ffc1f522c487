#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "im/engine/EngineTimings.h"
#include "im/engine/ICallback.h"

namespace Vexaro {

class CClient;
class ConnectionManager;
class Payload;

// One server operation: built by the engine client with its arguments and listener, bound
// to the client (Attach), started (Execute); the answer arrives through ICallback on the
// connection thread, is decoded on success, and Complete reports to the listener and
// destroys the command. A command is touched by one thread at a time.
class CCommand : public ICallback {
  public:
    CCommand() = default;
    ~CCommand() override = default;
    CCommand(const CCommand&) = delete;
    CCommand& operator=(const CCommand&) = delete;

    // Ignores a null pointer or a zero length (0); otherwise keeps a copy (1).
    int SetResponseData(const uint8_t* bytes, int length) override;
    // Stores the status; on 0 reads the server time (fewer than 11 digits are seconds,
    // more are milliseconds), updates the client's clock offset from it and decodes; then
    // completes in every case.
    void OnResponse(int status, const char* timeText) override;
    void SetMessageUId(const char* text) override;

    // Binds the command to the client: its connection (when it has one) and user id.
    virtual void Attach(CClient* client);
    virtual void Execute() = 0;
    // Reads the answer bytes; called only for status 0.
    virtual void Decode() = 0;
    // Applies the result, reports to the listener and destroys the command.
    virtual void Complete() = 0;

    [[nodiscard]] int Status() const { return status_; }
    [[nodiscard]] int64_t ServerTime() const { return serverTime_; }
    [[nodiscard]] const std::vector<uint8_t>& ResponseData() const { return response_; }
    [[nodiscard]] int ResponseLength() const { return responseLength_; }
    [[nodiscard]] const std::string& MessageUId() const { return messageUId_; }
    [[nodiscard]] const std::string& UserId() const { return userId_; }
    [[nodiscard]] CClient* Client() const { return client_; }

  protected:
    // Through the connection the command was bound to; an answer (or an immediate
    // refusal) comes back through OnResponse.
    void PostPublish(const std::string& topic, const std::string& targetId, int qos, const uint8_t* payload,
                     int length);
    void PostQuery(const std::string& topic, const std::string& targetId, const uint8_t* payload, int length);
    // The same with the bytes of a payload.
    void PostPublish(const std::string& topic, const std::string& targetId, int qos, const Payload& payload);
    void PostQuery(const std::string& topic, const std::string& targetId, const Payload& payload);
    // An empty payload of the type from the bound client's schema; invalid when the command is
    // unbound or the client has no schema (before Init, after Uninit).
    [[nodiscard]] Payload NewPayload(std::string_view type) const;
    // Reads the answer bytes into answer: false when they do not decode as its type (or answer
    // is invalid); no bytes read as an empty message.
    bool ParseAnswer(Payload& answer) const;
    // The bound client's timings; the defaults when unbound.
    [[nodiscard]] EngineTimings Timings() const;

  private:
    // Copy of the answer followed by one 0 byte.
    std::vector<uint8_t> response_;
    int responseLength_ = 0;
    int64_t serverTime_ = 0;
    int status_ = 0;
    CClient* client_ = nullptr;
    std::shared_ptr<ConnectionManager> connection_;
    std::string userId_;
    std::string messageUId_;
};

}  // namespace Vexaro
