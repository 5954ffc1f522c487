/*
 * Turns engine records, which are handed over as pointers and arrays, into plain values that a
 * test can keep, compare and print. Both the listener path (AccountRecorder) and the store path
 * (StoredServices) go through Copy, so their results can be compared directly.
 */
#include "tests/im/engine/AccountTestSupport.h"

#include <memory>
#include <ostream>

#include "im/engine/EntryPoints.h"

namespace accounttest {

// GoogleTest finds this by argument lookup when a comparison fails, so it has to stay in the
// namespace of AccountCopy.
void PrintTo(const AccountCopy& account, std::ostream* out) {
    *out << "{" << account.id << ", " << account.name << ", " << account.type << ", " << account.portraitUrl
         << ", " << account.settings << "}";
}

AccountCopy Copy(const Vexaro::AccountRecord& record) {
    // The order follows the fields of AccountCopy, with the four strings first and the type last.
    // Swapping two strings would still compile.
    return {record.accountId.ToString(), record.name.ToString(), record.portraitUrl.ToString(),
            record.settings.ToString(), record.conversationType};
}

void AccountRecorder::OnSuccess(const Vexaro::AccountRecord* accounts, int count) {
    {
        // The accounts are stored before Add publishes the report, so a test that has seen the
        // report finds them complete. The lock is released before Add is called.
        std::lock_guard<std::mutex> guard(lock_);
        for (int i = 0; i < count; ++i) accounts_.push_back(Copy(accounts[i]));
    }
    Add(0, std::to_string(count).c_str());
}

std::vector<AccountCopy> AccountRecorder::Accounts() {
    std::lock_guard<std::mutex> guard(lock_);
    return accounts_;
}

void AccountTest::SetUp() {
    // The service is filled and installed before the base class signs in.
    accounts_.addDemoData();
    accounts_.install(server_);
    GroupTest::SetUp();
}

std::vector<AccountCopy> AccountTest::StoredServices() {
    std::unique_ptr<Vexaro::AccountRecord[]> records;
    int count = 0;
    std::vector<AccountCopy> copies;
    // A failed read gives the same empty list as a store without services.
    if (!Vexaro::GetPublicServiceList(records, count)) return copies;
    for (int i = 0; i < count; ++i) copies.push_back(Copy(records[i]));
    return copies;
}

}  // namespace accounttest
