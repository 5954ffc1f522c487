#pragma once

#include <memory>
#include <optional>

#include "Classes/Foundation/KQAccount.h"
#include "Classes/Foundation/KQChatService.h"

// The app's user and group information provider for the messaging kit, and the one place
// that connects the signed-in account to the messaging service. Process-wide; main thread.
// The foundation reaches it as its KQChatService, installed at start-up.
//
// The messaging kit is not part of the app yet: a real account is kept as the one waiting
// to be connected and the log says that nothing was connected. Visitors never connect.
class ChatDataSource : public KQChatService {
  public:
    static ChatDataSource& shareInstance();
    // The same object as a shared pointer, for the kit, which holds its data sources weakly.
    static const std::shared_ptr<ChatDataSource>& sharedPointer();

    void connectWithAccount(const KQAccount& account) override;

    // The last real account handed to connectWithAccount; nullopt before any.
    [[nodiscard]] std::optional<KQAccount> pendingAccount() const { return pending_; }

  private:
    ChatDataSource() = default;
    std::optional<KQAccount> pending_;
};
