#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "im/engine/MessageStore.h"

struct sqlite3;

// Helpers shared by the store's tests: user folders in the test's sandbox, the test clock
// in milliseconds, and a raw connection to look into a store file from outside.
namespace storetest {

// Every conversation type, 1 to 8: what a listing of all conversations asks for.
inline constexpr int32_t kAllTypes[] = {1, 2, 3, 4, 5, 6, 7, 8};

// "<sandbox>/Documents/<app>/<user>/", created.
std::string MakeUserDir(const std::string& user, const std::string& app = "app");
// "<sandbox>/Documents/<app>".
std::string AppDir(const std::string& app = "app");
// The test clock in milliseconds: what the store reads as "now" once UseTestClock() ran.
int64_t ClockMillis();
int64_t (*TestClock())();

// A text received from "peer" in the private conversation with it.
Vexaro::NewMessage ReceivedText(const std::string& uid, int64_t sentTime);

// Caps the store's file at the pages it has now (SQLite's max_page_count, which the store's
// connection keeps until it closes), as a full disk would: a write that needs another page
// fails. cap false lifts the cap.
void CapStoreSize(Vexaro::MessageStore& store, bool cap);
// A message content too large for the room left on a store's pages: its row needs pages of
// its own, so that a capped store cannot write it.
std::string LargeContent();

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

// A plain connection of its own to a store file.
class RawDb {
  public:
    explicit RawDb(const std::string& path);
    ~RawDb();
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    // Runs statements; fails the test when SQLite refuses them.
    void Exec(const std::string& sql);
    // Every row of a query, every column as text ("NULL" for NULL).
    std::vector<std::vector<std::string>> Rows(const std::string& sql);
    // The first column of the first row, "" when there is none.
    std::string Text(const std::string& sql);
    int64_t Int(const std::string& sql);
    // Column names of a table, in order.
    std::vector<std::string> Columns(const std::string& table);
    std::vector<std::string> Tables();
    std::vector<std::string> Indexes();

  private:
    sqlite3* db_ = nullptr;
};

}  // namespace storetest
