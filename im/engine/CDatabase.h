#pragma once

#include <string>

struct sqlite3;

namespace Vexaro {

// Upgrades store files to the current schema and finds which user a token belongs to.
// Works on one file at a time with a connection of its own; made for one task by the
// engine client and destroyed at its end (which closes the connection). Not shared
// between threads.
class CDatabase {
  public:
    CDatabase() = default;
    virtual ~CDatabase();
    CDatabase(const CDatabase&) = delete;
    CDatabase& operator=(const CDatabase&) = delete;

    // Upgrades the store of every user directory of appDirectory to the current version.
    // A file that cannot be upgraded is left as it was and the others still are.
    void UpgradeStores(const std::string& appDirectory);
    // The user (directory name) whose store recorded sessionId; "" when none did.
    [[nodiscard]] std::string FindUserBySession(const std::string& appDirectory,
                                                const std::string& sessionId);

    // Opens an existing store file; false, leaving it as it was, when it is not a database.
    [[nodiscard]] bool Open(const std::string& path);
    void Close();
    // Walks the open file up the version chain to targetVersion. False for a file whose
    // version is outside the chain (left untouched) or when a step fails.
    [[nodiscard]] bool Upgrade(const std::string& targetVersion);
    // One step of the chain on the open file, done whole or not at all.
    [[nodiscard]] bool UpgradeStep(const std::string& version);

  private:
    bool Exec(const std::string& sql);
    bool CopyRows(const std::string& version);
    bool WriteVersion(const std::string& version);
    bool DropBackTables();
    std::string CurrentVersion();

    std::string path_;
    sqlite3* db_ = nullptr;
};

}  // namespace Vexaro
