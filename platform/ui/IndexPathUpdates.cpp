/*
 * Sorts a batch of list changes into sets and carries old positions to new ones with them. Both
 * mapPath and consistentWith build on mapSection: take away what left in old numbering, then make
 * room for what arrived in new numbering. The sets are ordered, and the mapping needs their
 * ascending order.
 */
#include "platform/ui/IndexPathUpdates.h"

#include <algorithm>

namespace ui {

IndexPathUpdates::IndexPathUpdates(const std::vector<Change>& changes) {
    for (auto& c : changes) {
        switch (c.kind) {
            case Change::Kind::InsertItems:
                insertedItems_.insert(c.paths.begin(), c.paths.end());
                break;
            case Change::Kind::DeleteItems:
                deletedItems_.insert(c.paths.begin(), c.paths.end());
                break;
            case Change::Kind::ReloadItems:
                reloadedItems_.insert(c.paths.begin(), c.paths.end());
                break;
            case Change::Kind::InsertSections:
                insertedSections_.insert(c.sections.begin(), c.sections.end());
                break;
            case Change::Kind::DeleteSections:
                deletedSections_.insert(c.sections.begin(), c.sections.end());
                break;
            case Change::Kind::ReloadSections:
                reloadedSections_.insert(c.sections.begin(), c.sections.end());
                break;
            case Change::Kind::Move:
                // A move without exactly two paths is ignored. A second move from the same source
                // replaces the first, so targets_ is filled from moves_ only after the loop.
                if (c.paths.size() == 2) moves_[c.paths[0]] = c.paths[1];
                break;
        }
    }
    targets_ = insertedItems_;
    for (auto& [from, to] : moves_) targets_.insert(to);
}

// With section 1 deleted and section 0 inserted, old section 2 first drops to 1, then rises to 2.
std::optional<int> IndexPathUpdates::mapSection(int s) const {
    if (deletedSections_.count(s)) return std::nullopt;
    int n = s - int(std::count_if(deletedSections_.begin(), deletedSections_.end(),
                                  [&](int d) { return d < s; }));
    // Ascending order matters, as each insertion may push n onto the next: with 0 and 2 inserted,
    // old section 1 becomes 2, then 3.
    for (int i : insertedSections_)
        if (i <= n) ++n;
    return n;
}

std::optional<IndexPath> IndexPathUpdates::mapPath(const IndexPath& p) const {
    if (reloadedSections_.count(p.section) || deletedItems_.count(p) || reloadedItems_.count(p))
        return std::nullopt;
    // A moved item goes straight to its target, even when its old section is deleted, so this
    // comes before mapSection.
    if (auto it = moves_.find(p); it != moves_.end()) return it->second;
    auto ns = mapSection(p.section);
    if (!ns) return std::nullopt;
    // With row 0 deleted and rows 1 and 2 inserted in one section, old row 2 drops to 1, then
    // rises to 2 and to 3. Sources are matched by old section, targets by new.
    int r = p.row;
    for (auto& d : deletedItems_) r -= d.section == p.section && d.row < p.row;
    for (auto& [from, to] : moves_) r -= from.section == p.section && from.row < p.row;
    for (auto& t : targets_)
        if (t.section == *ns && t.row <= r) ++r;
    return IndexPath{*ns, r};
}

bool IndexPathUpdates::consistentWith(const std::vector<int>& oldItemCounts, int newSectionCount,
                                      const std::function<int(int)>& newItemCount) const {
    const int oldCount = int(oldItemCounts.size());
    auto validOld = [&](const IndexPath& p) {
        // The section is checked before it indexes the counts.
        return p.section >= 0 && p.section < oldCount && p.row >= 0 &&
               p.row < oldItemCounts[size_t(p.section)];
    };
    bool consistent =
        newSectionCount == oldCount - int(deletedSections_.size()) + int(insertedSections_.size());
    for (int s : deletedSections_) consistent &= s >= 0 && s < oldCount;
    for (int s : reloadedSections_) consistent &= s >= 0 && s < oldCount;
    for (int s : insertedSections_) consistent &= s >= 0 && s < newSectionCount;
    for (auto* set : {&deletedItems_, &reloadedItems_})
        for (auto& p : *set) consistent &= validOld(p);
    for (auto& [from, to] : moves_) consistent &= validOld(from);
    // Each surviving old section must hold what it held, less what left, plus what came.
    for (int s = 0; s < oldCount && consistent; ++s) {
        auto ns = mapSection(s);
        // A reloaded section may hold any number of items, so its count is not compared.
        if (!ns || reloadedSections_.count(s)) continue;
        int expected = oldItemCounts[size_t(s)];
        for (auto& d : deletedItems_) expected -= d.section == s;
        for (auto& [from, to] : moves_) expected -= from.section == s;
        for (auto& t : targets_) expected += t.section == *ns;
        // The range test comes first, so newItemCount is not asked for a section past the end.
        consistent = *ns < newSectionCount && expected == newItemCount(*ns);
    }
    return consistent;
}

std::set<IndexPath> IndexPathUpdates::remap(const std::set<IndexPath>& paths) const {
    std::set<IndexPath> out;
    for (auto& p : paths)
        if (auto np = mapPath(p)) out.insert(*np);
    return out;
}

}  // namespace ui
