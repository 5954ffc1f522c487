#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Classes/Kit/models/KQSearchPositonModel.h"

// The last five searches of one role, newest first, in the caches folder:
// "PositionSearchHistory.data" for person accounts, "ResumeSearchHistory.data" for every other
// account (and for no account). The file survives sign-out; only clearing or a purge of the
// caches removes it. Reading and adding run on the main thread.
class KQSearchHistory {
  public:
    static constexpr size_t kMaxEntries = 5;

    KQSearchHistory() = delete;

    // The history file of the role of the stored account, read afresh at every call.
    [[nodiscard]] static std::string pathForCurrentAccount();
    [[nodiscard]] static std::string positionHistoryPath();
    [[nodiscard]] static std::string resumeHistoryPath();

    // The stored searches, newest first; a missing or unreadable file gives none.
    [[nodiscard]] static std::vector<KQSearchPositonModel> read(const std::string& path);

    // Puts the search just made (its hit count already set) on top: earlier entries with the same
    // area, time, keyword and job type go, the oldest beyond five fall out, the file is replaced.
    // Returns the list as stored. A failed write is ignored.
    static std::vector<KQSearchPositonModel> add(const KQSearchPositonModel& criteria,
                                                 const std::string& path);

    // Deletes the file in the background and then calls done (may be empty) on the main queue. The
    // file leaves its name at once, so a search saved right after the clear is not deleted with it.
    static void clear(const std::string& path, std::function<void()> done = nullptr);

    // Same area, publication time, keyword and job type, each present on both sides. Sort order,
    // coordinates and hit count play no part.
    [[nodiscard]] static bool isSameSearch(const KQSearchPositonModel& a, const KQSearchPositonModel& b);
};
