#pragma once

#include <memory>

#include "im/kit/core/VXIM.h"

struct KQAccount;

// The messaging side of the app as the foundation sees it: the one object that connects the
// signed-in account to the messaging service and answers the kit's user and group lookups.
// The messaging subsystem builds on the foundation, so the foundation reaches it through
// this interface, which the process installs once at start-up (app/), before the launch.
//
// Main thread. The installed service lives for the process; installing is not undone by
// base::resetForTests (like the request hook, it is wiring, not state).
class KQChatService : public VXIMUserInfoDataSource, public VXIMGroupInfoDataSource {
  public:
    ~KQChatService() override = default;

    // Connects the account to the messaging service with its Token; visitors never connect.
    // Callers call it right after saving the account and wait for nothing.
    virtual void connectWithAccount(const KQAccount& account) = 0;
    // Puts the signed-in user, as the account now says, into the messaging user cache (name
    // and portrait shown beside its own messages). A service without such a cache does nothing.
    virtual void updateSelfUserModelWithAccount(const KQAccount& account) { (void)account; }

    // Makes `service` the one the foundation uses (nullptr: none).
    static void install(std::shared_ptr<KQChatService> service);
    // The installed service, or nullptr when the process installed none.
    [[nodiscard]] static std::shared_ptr<KQChatService> installed();
    // connectWithAccount on the installed service; without one, a log line says that
    // nothing was connected.
    static void connect(const KQAccount& account);
    // updateSelfUserModelWithAccount on the installed service; nothing without one.
    static void updateSelfUserModel(const KQAccount& account);
};
