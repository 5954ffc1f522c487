#include "im/engine/CAccountCommand.h"

#include <cstdio>
#include <string>

#include "im/engine/CClient.h"
#include "im/engine/MessageStore.h"
#include "im/engine/Payload.h"

namespace Vexaro {

void CAccountCommand::Execute() {
    std::string digest;
    int64_t newestTime = 0;
    MessageStore::Instance().GetPublicServiceDigest(digest, newestTime);
    Payload request = NewPayload("GetQNupTokenOutput");
    request.SetString("token", digest).SetInt64("deadline", newestTime);
    PostQuery("pullMp", "", request);
}

void CAccountCommand::Decode() {
    Payload answer = NewPayload("PullMpOutput");
    if (!ParseAnswer(answer)) {
        std::fprintf(stderr, "vexaro: the public-service list does not decode\n");
        undecodable_ = true;
        return;
    }
    MessageStore& store = MessageStore::Instance();
    if (answer.GetInt("status") == 1) store.DeletePublicServices();
    const int count = answer.Count("info");
    for (int i = 0; i < count; ++i) {
        const PayloadView info = answer.Child("info", i);
        const int32_t category = info.GetString("type") == "mc" ? 7 : 8;
        store.SavePublicService(info.GetString("mpid"), category, info.GetInt64("time"),
                                info.GetString("portraitUrl"), info.GetString("name"), info.GetString("extra"));
    }
    store.PurgeUnfollowedPublicServices();
}

void CAccountCommand::Complete() {
    const int status = undecodable_ ? kUndecodableAnswer : Status();
    if (Client() != nullptr) Client()->SetPublicServicesLoaded(status == 0);
    delete this;
}

}  // namespace Vexaro
