#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "platform/ui/IndexPath.h"

namespace ui {

// A batch of changes to the items of a sectioned list, applied together. Deletions, reloads
// and move sources name items as they were; insertions and move targets as they will be.
// Tables and collections both carry their visible cells and selection across a batch with it.
class IndexPathUpdates {
  public:
    struct Change {
        enum class Kind {
            InsertItems,
            DeleteItems,
            ReloadItems,
            InsertSections,
            DeleteSections,
            ReloadSections,
            Move
        };
        Kind kind;
        std::vector<IndexPath> paths;  // a move: {from, to}
        std::vector<int> sections;
    };

    explicit IndexPathUpdates(const std::vector<Change>& changes);

    // Where an old section or item is after the batch; nullopt when it was deleted or reloaded.
    std::optional<int> mapSection(int section) const;
    std::optional<IndexPath> mapPath(const IndexPath& path) const;

    // Whether the batch turns the old item counts into the new ones. newItemCount is asked only
    // for new sections that old ones became, and only while everything else adds up; when the
    // counts do not add up the phone stops the app, and callers reload everything instead.
    bool consistentWith(const std::vector<int>& oldItemCounts, int newSectionCount,
                        const std::function<int(int newSection)>& newItemCount) const;

    // What was kept per old item, under the item's new path; dropped sees what has none.
    template <typename V, typename Dropped>
    std::map<IndexPath, V> remap(const std::map<IndexPath, V>& old, Dropped&& dropped) const {
        std::map<IndexPath, V> kept;
        for (auto& [path, value] : old) {
            if (auto np = mapPath(path))
                kept[*np] = value;
            else
                dropped(path, value);
        }
        return kept;
    }
    std::set<IndexPath> remap(const std::set<IndexPath>& paths) const;

  private:
    std::set<int> deletedSections_, insertedSections_, reloadedSections_;
    std::set<IndexPath> deletedItems_, insertedItems_, reloadedItems_;
    std::map<IndexPath, IndexPath> moves_;
    std::set<IndexPath> targets_;  // insertions and move targets
};

}  // namespace ui
