/*
 * Turns following, unfollowing and searching public services into server topics and handles the
 * answers. A follow writes the described service to the message store, while a search only gathers
 * records for its listener. Decode fills the search records and Complete moves them out of the
 * command, which is destroyed before the listener is called.
 */
#include "im/engine/PublicServiceCommands.h"

#include "im/engine/AccountListener.h"
#include "im/engine/ConversationType.h"
#include "im/engine/MessageStore.h"
#include "im/engine/Payload.h"

namespace Vexaro {
namespace {

const char* SubscribeTopic(int type, bool follow) {
    if (type == conversation::kAppPublicService) return follow ? "mcFollow" : "mcUnFollow";
    return follow ? "mpFollow" : "mpUnFollow";
}

// 15/51 all, 9/33 type 7, 6/18 type 8 (or any other type), for search type 0/other.
int SearchCode(int type, int searchType) {
    // Any search type but 0 takes the second code of a pair, so type 2 with search type 1 gives
    // 18.
    const bool exact = searchType == 0;
    if (type == 0) return exact ? 15 : 51;
    if (type == 1) return exact ? 9 : 33;
    return exact ? 6 : 18;
}

}  // namespace

// A missing "type" reads as "" and therefore counts as kPublicService.
int32_t PublicServiceType(const PayloadView& entry) {
    return entry.GetString("type") == "mc" ? conversation::kAppPublicService : conversation::kPublicService;
}

void SavePublicServiceEntry(const PayloadView& entry, int32_t type, const std::string& fallbackId) {
    std::string serviceId = entry.GetString("mpid");
    if (serviceId.empty()) serviceId = fallbackId;
    MessageStore::Instance().SavePublicService(serviceId, type, entry.GetInt64("time"),
                                               entry.GetString("portraitUrl"), entry.GetString("name"),
                                               entry.GetString("extra"));
}

CSubscribeCommand::CSubscribeCommand(const std::string& serviceId, int type, int follow,
                                     PublishAckListener* listener)
    : CTextAckCommand(SubscribeTopic(type, follow != 0), serviceId, listener),
      type_(type),
      follow_(follow != 0) {}

void CSubscribeCommand::Decode() {
    if (!follow_) {
        Store().RemovePublicServiceData(Text(), type_);
        return;
    }
    Payload answer = NewPayload("MPFollowOutput");
    // An unreadable answer marks the command as failed, whereas a readable one without "info" just
    // stores nothing. Only the first entry is saved, under the type that was asked for rather than
    // the entry's own.
    if (!ReadAnswer(answer) || answer.Count("info") == 0) return;
    // A service row without an id could never be found again; the one asked for is meant.
    SavePublicServiceEntry(answer.Child("info", 0), type_, Text());
}

CSearchAccountCommand::CSearchAccountCommand(std::string key, int type, int searchType,
                                             AccountListener* listener)
    : key_(std::move(key)), type_(type), searchType_(searchType), listener_(listener) {}

void CSearchAccountCommand::Execute() {
    Payload request = NewPayload("DownUserExtendOutput");
    request.SetInt("nothing", SearchCode(type_, searchType_)).SetString("info", key_);
    Query("schMp", "", &request);
}

void CSearchAccountCommand::Decode() {
    Payload answer = NewPayload("PullMpOutput");
    if (!ReadAnswer(answer)) return;
    const int count = answer.Count("info");
    // An empty list is not an error: count_ stays 0 and the status stays successful.
    if (count == 0) return;
    records_ = std::make_unique<AccountRecord[]>(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const PayloadView entry = answer.Child("info", i);
        AccountRecord& record = records_[static_cast<size_t>(i)];
        record.accountId.SetString(entry.GetString("mpid"));
        record.name.SetString(entry.GetString("name"));
        record.conversationType = PublicServiceType(entry);
        record.portraitUrl.SetString(entry.GetString("portraitUrl"));
        record.settings.SetString(entry.GetString("extra"));
    }
    count_ = count;
}

// The callback takes over the array before FinishWithOutcome deletes the command, and frees it
// after OnSuccess has returned. On an error the records are dropped and only OnError is called.
void CSearchAccountCommand::Complete() {
    // The records live until the listener has seen them.
    FinishWithOutcome(this, Result(), listener_,
                      [records = std::move(records_), count = count_](auto& listener) {
                          listener.OnSuccess(records.get(), count);
                      });
}

}  // namespace Vexaro
