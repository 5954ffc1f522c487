#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "im/engine/AccountCommandBase.h"
#include "im/engine/AccountRecord.h"

namespace Vexaro {

class AccountListener;
class PayloadView;
class PublishAckListener;

// The type of an entry of a public-service list: "mc" marks an app public service (7),
// anything else a public service (8).
[[nodiscard]] int32_t PublicServiceType(const PayloadView& entry);

// Stores the public service a list entry describes ("mpid", "time", "portraitUrl", "name",
// "extra") as the given type; an entry without an id stands for fallbackId.
void SavePublicServiceEntry(const PayloadView& entry, int32_t type, const std::string& fallbackId = "");

// Follows or unfollows a public service: type 7 ("mcFollow", "mcUnFollow") or 8 ("mpFollow",
// "mpUnFollow"). A follow stores the service the answer describes; an unfollow removes the
// service with its conversation and messages without reading the answer.
class CSubscribeCommand : public CTextAckCommand {
  public:
    CSubscribeCommand(const std::string& serviceId, int type, int follow, PublishAckListener* listener);
    void Decode() override;

  private:
    int type_;
    bool follow_;
};

// Searches public services ("schMp") by keyword. type: 0 all, 1 type 7 only, 2 type 8 only;
// together with the search type it gives the search code the server expects. Nothing is
// stored; the found accounts reach the listener.
class CSearchAccountCommand : public CQueryCommandBase {
  public:
    CSearchAccountCommand(std::string key, int type, int searchType, AccountListener* listener);
    void Execute() override;
    void Decode() override;
    void Complete() override;

  private:
    std::string key_;
    int type_;
    int searchType_;
    AccountListener* listener_;
    std::unique_ptr<AccountRecord[]> records_;
    int count_ = 0;
};

}  // namespace Vexaro
