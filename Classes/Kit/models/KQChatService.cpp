/*
 * Keeps the process's messaging service behind a lock and forwards account calls to it.
 */
#include "Classes/Kit/models/KQChatService.h"

#include <cstdio>
#include <mutex>

namespace {

std::mutex gLock;

std::shared_ptr<KQChatService>& slot() {
    // Never deleted, so no static destructor drops the service at exit.
    static auto* service = new std::shared_ptr<KQChatService>;
    return *service;
}

}  // namespace

void KQChatService::install(std::shared_ptr<KQChatService> service) {
    std::lock_guard guard(gLock);
    slot() = std::move(service);
}

std::shared_ptr<KQChatService> KQChatService::installed() {
    std::lock_guard guard(gLock);
    return slot();
}

void KQChatService::connect(const KQAccount& account) {
    // The copy keeps the service alive while it works, and the lock is already released, so it may
    // call installed() itself.
    if (auto service = installed()) {
        service->connectWithAccount(account);
        return;
    }
    // Nothing of the account in the log: its token is a credential.
    std::fprintf(stderr, "messaging: no messaging service in this process; nothing was connected\n");
}

void KQChatService::updateSelfUserModel(const KQAccount& account) {
    if (auto service = installed()) service->updateSelfUserModelWithAccount(account);
}
