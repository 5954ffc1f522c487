#include "Classes/Messaging/ChatDataSource.h"

#include <cstdio>

#include "platform/base/Reset.h"

ChatDataSource& ChatDataSource::shareInstance() {
    return *sharedPointer();
}

const std::shared_ptr<ChatDataSource>& ChatDataSource::sharedPointer() {
    static const auto* instance = [] {
        auto* made = new std::shared_ptr<ChatDataSource>(new ChatDataSource);
        base::registerReset([made] { (*made)->pending_.reset(); });
        return made;
    }();
    return *instance;
}

void ChatDataSource::connectWithAccount(const KQAccount& account) {
    if (account.isVisitor()) return;
    pending_ = account;
    // Nothing of the account in the log: its token is a credential.
    std::fprintf(stderr, "messaging: the messaging kit is not part of the app yet; nothing was connected\n");
}
