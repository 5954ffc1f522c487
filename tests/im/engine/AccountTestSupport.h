#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "im/engine/AccountListener.h"
#include "im/engine/BizAckListener.h"
#include "im/engine/BlacklistInfoListener.h"
#include "im/engine/PushSettingListener.h"
#include "im/engine/TokenListener.h"
#include "im/engine/UserInfoListener.h"
#include "sandbox/AccountService.h"
#include "tests/im/engine/GroupTestSupport.h"

// Blacklist, notification settings, public services and users against the sandbox's account
// service.
namespace accounttest {

using messagingtest::Report;

// (status, value as text)
class BizRecorder : public Vexaro::BizAckListener, public messagingtest::Recorder {
  public:
    void OnComplete(int status, int value) override { Add(status, std::to_string(value).c_str()); }
};

// (0, the ids) or (code, "error")
class BlacklistRecorder : public Vexaro::BlacklistInfoListener, public messagingtest::Recorder {
  public:
    void OnSuccess(const char* userIds) override { Add(0, userIds); }
    void OnError(int code) override { Add(code, "error"); }
};

// (0, "start time|span") or (code, "error")
class PushSettingRecorder : public Vexaro::PushSettingListener, public messagingtest::Recorder {
  public:
    void OnSuccess(const char* startTime, int spanMinutes) override {
        Add(0, (std::string(startTime) + "|" + std::to_string(spanMinutes)).c_str());
    }
    void OnError(int code) override { Add(code, "error"); }
};

// (0, "id|name|portrait") or (code, "error")
class UserInfoRecorder : public Vexaro::UserInfoListener, public messagingtest::Recorder {
  public:
    void OnSuccess(const char* userId, const char* name, const char* portraitUrl) override {
        Add(0, (std::string(userId) + "|" + name + "|" + portraitUrl).c_str());
    }
    void OnError(int code) override { Add(code, "error"); }
};

// (status, text)
class TokenRecorder : public Vexaro::TokenListener, public messagingtest::Recorder {
  public:
    void OnComplete(int status, const char* text) override { Add(status, text); }
};

struct AccountCopy {
    std::string id, name, portraitUrl, settings;
    int type = 0;
    bool operator==(const AccountCopy&) const = default;
};
void PrintTo(const AccountCopy& account, std::ostream* out);

// (0, count as text) with the accounts kept, or (code, "error")
class AccountRecorder : public Vexaro::AccountListener, public messagingtest::Recorder {
  public:
    void OnSuccess(const Vexaro::AccountRecord* accounts, int count) override;
    void OnError(int code) override { Add(code, "error"); }
    [[nodiscard]] std::vector<AccountCopy> Accounts();

  private:
    std::mutex lock_;
    std::vector<AccountCopy> accounts_;
};

[[nodiscard]] AccountCopy Copy(const Vexaro::AccountRecord& record);

// Signed in as "1001" with the account service (its demo public services) installed.
class AccountTest : public grouptest::GroupTest {
  protected:
    void SetUp() override;

    // The report of a BizAckListener operation.
    Report Biz(const std::function<void(Vexaro::BizAckListener*)>& start) { return Call<BizRecorder>(start); }
    // The followed public services in the store.
    [[nodiscard]] static std::vector<AccountCopy> StoredServices();

    sandbox::AccountService accounts_;
};

}  // namespace accounttest
