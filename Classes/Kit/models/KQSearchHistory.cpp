/*
 * Stores recent searches in one archive file per role and holds no copy in memory. Each add()
 * reads the file, changes the list and writes it back whole, so overlapping calls on one path
 * could lose an entry. clear() instead moves the file away first and has it deleted afterwards.
 */
#include "Classes/Kit/models/KQSearchHistory.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "platform/base/Crypto.h"
#include "platform/base/Files.h"
#include "platform/base/KeyedArchive.h"
#include "platform/base/Paths.h"
#include "platform/base/Queue.h"

namespace {

constexpr const char* kPositionHistoryFile = "PositionSearchHistory.data";
constexpr const char* kResumeHistoryFile = "ResumeSearchHistory.data";

// Two absent texts do not count as equal, so a search that lacks one of the compared fields
// matches nothing, not even a repeat of itself, and add() then keeps both.
bool sameText(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    return a && b && *a == *b;
}

}  // namespace

std::string KQSearchHistory::pathForCurrentAccount() {
    const std::shared_ptr<KQAccount> account = KQAccountTool::account();
    return account && account->UserType == "0" ? positionHistoryPath() : resumeHistoryPath();
}

std::string KQSearchHistory::positionHistoryPath() {
    return base::files::join(base::paths::caches(), kPositionHistoryFile);
}

std::string KQSearchHistory::resumeHistoryPath() {
    return base::files::join(base::paths::caches(), kResumeHistoryFile);
}

std::vector<KQSearchPositonModel> KQSearchHistory::read(const std::string& path) {
    return base::archive::unarchiveRecords<KQSearchPositonModel>(path).value_or(
        std::vector<KQSearchPositonModel>{});
}

std::vector<KQSearchPositonModel> KQSearchHistory::add(const KQSearchPositonModel& criteria,
                                                       const std::string& path) {
    std::vector<KQSearchPositonModel> entries = read(path);
    // Earlier repeats must go before the insert; done afterwards, this would remove the new entry
    // too.
    std::erase_if(entries, [&](const KQSearchPositonModel& entry) { return isSameSearch(entry, criteria); });
    entries.insert(entries.begin(), criteria);
    // With five stored and no repeat, the insert makes six, and the last, oldest one is cut.
    if (entries.size() > kMaxEntries) entries.resize(kMaxEntries);
    (void)base::archive::archiveRecords(entries, path);
    return entries;
}

void KQSearchHistory::clear(const std::string& path, std::function<void()> done) {
    // Renaming is atomic and cheap; deleting the renamed file later cannot touch a file that a
    // search writes under the real name in the meantime.
    const std::string doomed = path + ".cleared-" + base::crypto::uuidString();
    // The overload with an error_code reports a failed rename through it instead of throwing, so a
    // missing file is handled below.
    std::error_code error;
    std::filesystem::rename(path, doomed, error);
    if (error) {
        // Nothing was moved, for instance because no file exists, yet done still runs; it is
        // queued, not called from inside clear().
        if (done) base::mainQueue().async(std::move(done));
        return;
    }
    base::files::removeInBackground(doomed, std::move(done));
}

bool KQSearchHistory::isSameSearch(const KQSearchPositonModel& a, const KQSearchPositonModel& b) {
    return sameText(a.area, b.area) && sameText(a.publicTime, b.publicTime) &&
           sameText(a.keyWord, b.keyWord) && sameText(a.jobType, b.jobType);
}
