#pragma once

#include <memory>
#include <string>

#include "im/engine/AccountCommandBase.h"
#include "im/engine/AccountRecord.h"

namespace Vexaro {

class AccountListener;
class PublishAckListener;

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

    // 15/51 all, 9/33 type 7, 6/18 type 8 (or any other type), for search type 0/other.
    [[nodiscard]] static int SearchCode(int type, int searchType);

  private:
    std::string key_;
    int type_;
    int searchType_;
    AccountListener* listener_;
    std::unique_ptr<AccountRecord[]> records_;
    int count_ = 0;
};

}  // namespace Vexaro
