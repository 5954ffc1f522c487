#pragma once

#include <cstdio>
#include <memory>
#include <optional>

#include "Classes/Foundation/KQAccount.h"
#include "im/kit/core/VXIM.h"
#include "platform/base/Reset.h"

// The app's user and group information provider for the messaging kit, and the one place
// that connects the signed-in account to the messaging service. Process-wide; main thread.
//
// The messaging kit is not part of the app yet: a real account is kept as the one waiting
// to be connected and the log says that nothing was connected. Visitors never connect.
//
// Defined in this header for now: the sign-in screens of the foundation call it, and the
// foundation's library does not link the messaging library (which builds on it).
class ChatDataSource : public VXIMUserInfoDataSource, public VXIMGroupInfoDataSource {
  public:
    static ChatDataSource& shareInstance() { return *sharedPointer(); }
    // The same object as a shared pointer, for the kit, which holds its data sources weakly.
    static const std::shared_ptr<ChatDataSource>& sharedPointer() {
        static const auto* instance = [] {
            auto* made = new std::shared_ptr<ChatDataSource>(new ChatDataSource);
            base::registerReset([made] { (*made)->pending_.reset(); });
            return made;
        }();
        return *instance;
    }

    // Callers call this right after saving the account and wait for nothing.
    void connectWithAccount(const KQAccount& account) {
        if (account.isVisitor()) return;
        pending_ = account;
        // Nothing of the account in the log: its token is a credential.
        std::fprintf(stderr,
                     "messaging: the messaging kit is not part of the app yet; nothing was connected\n");
    }

    // The last real account handed to connectWithAccount; nullopt before any.
    [[nodiscard]] std::optional<KQAccount> pendingAccount() const { return pending_; }

  private:
    ChatDataSource() = default;
    std::optional<KQAccount> pending_;
};
