#pragma once

#include <string>

#include "im/engine/CCommand.h"
#include "im/engine/StatusCodes.h"

namespace Vexaro {

class MessageStore;
class Payload;
class PublishAckListener;

// The shared steps of the query commands (groups, discussions, chatrooms, accounts...):
// payloads of the client's schema, queries through the bound connection, and the outcome of
// an answer that does not decode as its type (which fails the command instead of being read
// as empty).
class CQueryCommandBase : public CCommand {
  public:
    // The code a command reports when the server's answer cannot be read: an unreadable
    // answer counts as no answer.
    static constexpr int kUnreadableAnswer = codes::kResponseTimeout;

  protected:
    // Posts a query; without a payload the request carries no bytes.
    void Query(const std::string& topic, const std::string& targetId, const Payload* payload);
    // Posts a query that carries one text in "AddUnpushPeriodInput" `startTime`.
    void QueryText(const std::string& topic, const std::string& targetId, const std::string& text);
    // Posts a query that carries one number in "ChannelInfosInput" `page`.
    void QueryPage(const std::string& topic, const std::string& targetId, int page);
    // Reads the answer into answer; when it does not decode, the command's result becomes
    // kUnreadableAnswer and false is returned.
    bool ReadAnswer(Payload& answer);
    // An answer that decoded but lacks what the command needs counts as unreadable too.
    void MarkUnreadable() { unreadable_ = true; }
    // The answer status, or kUnreadableAnswer for a successful answer that could not be read.
    [[nodiscard]] int Result() const;
    [[nodiscard]] static MessageStore& Store();
    // Destroys the command, then calls listener->OnComplete(arguments...) when there is a
    // listener. The arguments are copies: none may point into the command.
    template <typename Listener, typename... Arguments>
    void FinishWith(Listener* listener, Arguments... arguments) {
        delete this;
        if (listener != nullptr) listener->OnComplete(arguments...);
    }

  private:
    bool unreadable_ = false;
};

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

// A command whose answer carries nothing to read: on success it applies its result to the
// store (Apply), then reports the status to its PublishAckListener and ends.
class CAckQueryCommand : public CQueryCommandBase {
  public:
    explicit CAckQueryCommand(PublishAckListener* listener) : listener_(listener) {}
    void Decode() override {}
    void Complete() override;

  protected:
    // Runs on the connection thread before the listener hears of the success.
    virtual void Apply() {}

  private:
    PublishAckListener* listener_;
};

}  // namespace Vexaro
