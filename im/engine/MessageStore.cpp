#include "im/engine/MessageStore.h"

#include <sqlite3.h>

#include <algorithm>

#include "im/engine/EngineTime.h"
#include "im/engine/StoreSchema.h"
#include "im/engine/WalCheckpointer.h"
#include "platform/base/Reset.h"

namespace Vexaro {

namespace {

int64_t RealNow() {
    return NowMillis();
}

bool HasStoreTables(sqlite3* db) {
    SqlStatement statement(
        db, "SELECT 1 FROM sqlite_master WHERE type='table' AND name LIKE 'VXT\\_%' ESCAPE '\\'");
    return statement.step();
}

}  // namespace

MessageStore& MessageStore::Instance() {
    // Never destroyed: detached engine threads (connection attempts, transfers) may still
    // store what arrives while the process exits.
    static MessageStore* const instance = [] {
        auto* created = new MessageStore;
        base::registerReset([created] {
            created->Close();
            created->SetTimeSource(nullptr);
        });
        return created;
    }();
    return *instance;
}

MessageStore::MessageStore() : timeSource_(&RealNow) {}

MessageStore::~MessageStore() {
    Close();
}

void MessageStore::SetTimeSource(TimeSource source) {
    std::lock_guard lock(mutex_);
    timeSource_ = source != nullptr ? source : &RealNow;
}

int64_t MessageStore::Now() const {
    return timeSource_();
}

bool MessageStore::IsPlainId(std::string_view id) {
    // "." names the folder it is joined to, so a store for it would land one level up.
    if (id.empty() || id == "." || id.find('/') != std::string_view::npos ||
        id.find("..") != std::string_view::npos)
        return false;
    return std::none_of(id.begin(), id.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

bool MessageStore::Open(const std::string& directory, const std::string& userId) {
    std::lock_guard lock(mutex_);
    if (db_ != nullptr && userId == userId_) return true;
    CloseLocked();
    if (!IsPlainId(userId) || directory.empty() || directory.find('\0') != std::string::npos) return false;

    sqlite3* db = StoreSchema::OpenFile(directory + StoreSchema::kStoreFileName, true);
    if (db == nullptr) return false;
    db_ = db;
    cache_.attach(db_);
    userId_ = userId;
    path_ = directory + StoreSchema::kStoreFileName;

    // A kill at any moment loses no committed write; a power cut may lose the last few.
    Execute("PRAGMA journal_mode=WAL");
    Execute("PRAGMA synchronous=NORMAL");
    // The log is copied into the file by a thread of its own: a writer does not wait for
    // the syncs of a checkpoint.
    checkpointer_ = std::make_unique<WalCheckpointer>(db_, path_);

    const std::string version = StoreSchema::ReadVersion(db_);
    if (version.empty()) {
        // Only a new file gets the current schema. A file of the old layout without a
        // version row keeps its form for the upgrade: stamping it current would strand its
        // tables in the old form.
        if (!HasStoreTables(db_)) CreateSchema();
    } else if (version == StoreSchema::kCurrentVersion) {
        Execute(StoreSchema::kMessageUIdIndexSql);
        (void)StoreSchema::MakeUnreadIndexes(db_);
    }
    MarkSendingFailed();
    return true;
}

void MessageStore::CreateSchema() {
    SqlTransaction transaction(db_);
    for (const auto& table : StoreSchema::CurrentTables()) {
        Execute(table.createSql);
        if (table.name == "VXT_MESSAGE") {
            Execute(StoreSchema::kMessageIndexSql);
            Execute(StoreSchema::kMessageUIdIndexSql);
            (void)StoreSchema::MakeUnreadIndexes(db_);
        }
    }
    auto statement =
        Cached("INSERT INTO VXT_VERSION(database_version,sdk_version,create_time) VALUES(?,?,?)");
    statement.bind(1, StoreSchema::kCurrentVersion)
        .bind(2, StoreSchema::kSdkVersion)
        .bind(3, Now() / 1000 * 1000);
    (void)statement.run();
    statement = SqlStatement();
    (void)transaction.commit();
}

bool MessageStore::IsOpen() const {
    std::lock_guard lock(mutex_);
    return db_ != nullptr;
}

void MessageStore::Close() {
    std::lock_guard lock(mutex_);
    CloseLocked();
}

void MessageStore::CloseLocked() {
    if (db_ == nullptr) return;
    checkpointer_.reset();
    cache_.clear();
    StoreSchema::CloseFile(db_);
    db_ = nullptr;
    cache_.attach(nullptr);
    path_.clear();
    userId_.clear();
    lastChosen_ = {};
}

std::string MessageStore::UserId() const {
    std::lock_guard lock(mutex_);
    return userId_;
}

std::string MessageStore::Path() const {
    std::lock_guard lock(mutex_);
    return path_;
}

bool MessageStore::Execute(const std::string& sql) {
    std::lock_guard lock(mutex_);
    if (db_ == nullptr) return false;
    return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

SqlStatement MessageStore::Prepare(std::string_view sql, int& status) {
    std::lock_guard lock(mutex_);
    SqlStatement statement(db_, sql);
    status = statement.status();
    return statement;
}

SqlStatement MessageStore::Cached(std::string_view sql) {
    return cache_.take(sql);
}

bool MessageStore::MarkSendingFailed() {
    return Execute("UPDATE VXT_MESSAGE SET send_status=20 WHERE send_status=10");
}

bool MessageStore::RecordSession(const std::string& sessionId) {
    std::lock_guard lock(mutex_);
    if (db_ == nullptr) return false;
    auto statement =
        Cached("REPLACE INTO VXT_SESSION(target_id,category_id,session_id,session_time) VALUES(?,1,?,?)");
    return statement.bind(1, userId_).bind(2, sessionId).bind(3, Now()).run();
}

}  // namespace Vexaro
