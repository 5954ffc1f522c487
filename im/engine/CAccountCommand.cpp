/*
 * Brings the stored public services up to date. Execute sends the digest and newest time of what
 * is stored, Decode writes the entries of the answer to the store, and Complete tells the client
 * whether the refresh succeeded.
 */
#include "im/engine/CAccountCommand.h"

#include <cstdio>
#include <string>

#include "im/engine/CClient.h"
#include "im/engine/MessageStore.h"
#include "im/engine/Payload.h"
#include "im/engine/PublicServiceCommands.h"

namespace Vexaro {

void CAccountCommand::Execute() {
    std::string digest;
    int64_t newestTime = 0;
    Store().GetPublicServiceDigest(digest, newestTime);
    Payload request = NewPayload("GetQNupTokenOutput");
    request.SetString("token", digest).SetInt64("deadline", newestTime);
    PostQuery("pullMp", "", request);
}

void CAccountCommand::Decode() {
    Payload answer = NewPayload("PullMpOutput");
    if (!ReadAnswer(answer)) {
        std::fprintf(stderr, "vexaro: the public-service list does not decode\n");
        return;
    }
    MessageStore& store = Store();
    // Status 1 empties the store first, so the entries below replace the old list; otherwise they
    // are saved over it.
    if (answer.GetInt("status") == 1) store.DeletePublicServices();
    const int count = answer.Count("info");
    for (int i = 0; i < count; ++i) {
        const PayloadView info = answer.Child("info", i);
        SavePublicServiceEntry(info, PublicServiceType(info));
    }
    // Runs after the loop so that it also covers the entries just saved.
    store.PurgeUnfollowedPublicServices();
}

void CAccountCommand::Complete() {
    if (Client() != nullptr) Client()->SetPublicServicesLoaded(Result() == 0);
    // The command destroys itself, so it must come from new, and nothing may use it afterwards.
    delete this;
}

}  // namespace Vexaro
