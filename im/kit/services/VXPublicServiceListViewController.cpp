/*
 * Groups the followed public services by the first letter of their names and shows them as table
 * sections. Loading the view starts getAllData, which reads the list, groups a copy of it on the
 * global queue and returns to the main queue to publish the result and reload. Until then allKeys
 * is empty and the table has no sections. The table callbacks work from allKeys and allFriends
 * alone: a section number picks a key, and the key picks the rows. Selecting a row pushes a
 * conversation set up from its profile.
 */
#include "im/kit/services/VXPublicServiceListViewController.h"

#include <algorithm>

#include "im/client/VXIMClient.h"
#include "im/client/VXPublicServiceProfile.h"
#include "im/kit/core/VXKitUtility.h"
#include "im/kit/services/VXHanziFirstLetter.h"
#include "im/kit/services/VXPublicServiceChatViewController.h"
#include "im/kit/services/VXPublicServiceListViewCell.h"
#include "platform/base/Queue.h"
#include "platform/base/Text.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"

namespace {

constexpr const char* kPublicServiceListCellIdentifier = "VXPublicServiceListViewCell";

bool isAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// One character per UTF-16 unit. A letter outside ASCII (a value from 0x80 up, or the table's 0)
// shows as "#", so such a name falls among the others rather than nowhere.
char letterShown(int8_t letter) {
    // As an int8_t, a value from 0x80 up is negative, so this one test catches both those values
    // and 0.
    if (letter <= 0) return '#';
    const char c = static_cast<char>(letter);
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The order matters little to the display, since the grouping sorts the keys that end up with
// rows.
std::vector<std::string> candidateKeys() {
    std::vector<std::string> keys;
    for (char c = 'A'; c <= 'Z'; ++c) keys.emplace_back(1, c);
    keys.emplace_back("#");
    return keys;
}

}  // namespace

VXPublicServiceListViewController::VXPublicServiceListViewController()
    : ui::TableViewController(ui::TableViewStyle::Plain) {}

std::optional<std::string> VXPublicServiceListViewController::hanZiToPinYinWithString(
    const std::optional<std::string>& name) {
    if (!name) return std::nullopt;
    std::string letters;
    // A character outside the basic plane takes two UTF-16 units and so adds two letters. The
    // grouping looks only at the first letter.
    for (const char16_t unit : base::text::toUtf16(*name)) letters += letterShown(hanziFirstLetter(unit));
    return letters;
}

std::optional<VXPublicServiceListViewController::Sections>
VXPublicServiceListViewController::sortedArrayWithPinYinDic(const std::optional<ProfileList>& profiles,
                                                            const std::vector<std::string>& keys) {
    if (!profiles) return std::nullopt;
    // Each name is read once; a name without letters is in no section.
    std::vector<std::pair<std::shared_ptr<VXPublicServiceProfile>, std::string>> named;
    for (const auto& profile : *profiles) {
        // Null entries, absent names and empty names are all left out here, so letters.front()
        // below has a character to read.
        if (!profile) continue;
        const auto letters = hanZiToPinYinWithString(profile->name);
        if (letters && !letters->empty()) named.emplace_back(profile, *letters);
    }
    Sections result;
    // One pass over the names for each key. Names giving "ZGYX", "#B" and "AC" come out as "A"
    // with the third, "Z" with the first and "#" with the second, and the keys end up as "#", "A",
    // "Z".
    for (const auto& key : keys) {
        // The others are collected in the first pass only, so each once and in list order.
        const bool collectOthers = result.others.empty();
        ProfileList section;
        for (const auto& [profile, letters] : named) {
            // Rows within a section keep the order of the list; nothing sorts them by name.
            if (letters.substr(0, 1) == key) section.push_back(profile);
            if (collectOthers && !isAsciiLetter(letters.front())) result.others.push_back(profile);
        }
        // Keys without rows are left out, so no section is empty and each index title leads to
        // rows.
        if (!section.empty()) result.sections[key] = std::move(section);
    }
    // Replaces what the pass for "#" gathered. That pass matches only names whose first letter is
    // "#" itself, while others holds each name that starts with anything but a letter, such as
    // letters beginning with "1".
    if (!result.others.empty()) result.sections["#"] = result.others;
    for (const auto& [key, rows] : result.sections) result.keys.push_back(key);
    // One-character keys: character order, so "#" comes before the letters.
    std::sort(result.keys.begin(), result.keys.end());
    return result;
}

void VXPublicServiceListViewController::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    navigationItem().title = VXKitLocalizedString("OfficialAccounts");
    if (auto navigation = navigationController())
        navigation->navigationBar()->setTintColor(ui::Color::white());
    setTitle(VXKitLocalizedString("PublicService"));
    tableView()->setTableFooterView(std::make_shared<ui::View>());
    getAllData();
}

void VXPublicServiceListViewController::getAllData() {
    auto followed = VXIMClient::sharedVXIMClient().getPublicServiceList();
    // No list from the client counts as an empty one, and the table then stays without sections.
    friends = followed ? std::move(*followed) : ProfileList{};
    // Counts the list as received, before the grouping leaves out entries without a name: 9
    // entries hide the titles, 10 show them.
    if (friends.size() <= kMostWithoutIndex) hideSectionHeader = true;
    keys = candidateKeys();
    // Both are emptied together, so no row of an earlier grouping can be looked up while the new
    // one is under way.
    allFriends.clear();
    allKeys.clear();
    // shared_from_this needs the screen to be owned by a shared_ptr already, so this cannot run
    // from the constructor.
    std::weak_ptr<VXPublicServiceListViewController> weakSelf =
        std::static_pointer_cast<VXPublicServiceListViewController>(shared_from_this());
    // The grouping is a static function on copies of the two vectors, so the main thread may
    // change its own meanwhile. The copies still point to the same profile objects, whose names
    // are read on the global queue.
    base::globalQueue().async([weakSelf, profiles = friends, candidates = keys] {
        auto grouped = sortedArrayWithPinYinDic(profiles, candidates);
        base::mainQueue().async([weakSelf, grouped = std::move(grouped)]() mutable {
            // The weak reference is locked only here, on the main queue. The background work never
            // owns the screen, so it can neither keep it alive nor be the one to destroy it.
            auto self = weakSelf.lock();
            if (self && grouped) self->publish(std::move(*grouped));
        });
    });
}

void VXPublicServiceListViewController::publish(Sections grouped) {
    // The data source reads both: they change together, right before the reload.
    allFriends = std::move(grouped.sections);
    allKeys = std::move(grouped.keys);
    tempOtherArr = std::move(grouped.others);
    tableView()->reloadData();
}

// Checks both indexes before use, negative values ahead of the cast to size_t, which would turn
// them into huge ones. With the keys "#", "A" and "C", section 2 and row 0 give the first profile
// under "C"; an index path past the end gives null.
std::shared_ptr<VXPublicServiceProfile> VXPublicServiceListViewController::profileAt(
    const ui::IndexPath& indexPath) const {
    if (indexPath.section < 0 || indexPath.section >= static_cast<int>(allKeys.size())) return nullptr;
    const auto section = allFriends.find(allKeys[static_cast<size_t>(indexPath.section)]);
    if (section == allFriends.end() || indexPath.row < 0 ||
        indexPath.row >= static_cast<int>(section->second.size()))
        return nullptr;
    return section->second[static_cast<size_t>(indexPath.row)];
}

int VXPublicServiceListViewController::numberOfSectionsInTableView(ui::TableView&) {
    return static_cast<int>(allKeys.size());
}

// Looks rows up through the same key as profileAt, so each row counted here has an entry there.
int VXPublicServiceListViewController::tableViewNumberOfRowsInSection(ui::TableView&, int section) {
    if (section < 0 || section >= static_cast<int>(allKeys.size())) return 0;
    const auto rows = allFriends.find(allKeys[static_cast<size_t>(section)]);
    return rows == allFriends.end() ? 0 : static_cast<int>(rows->second.size());
}

std::shared_ptr<ui::TableViewCell> VXPublicServiceListViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<VXPublicServiceListViewCell>(
        tableView.dequeueReusableCellWithIdentifier(kPublicServiceListCellIdentifier));
    // The cast gives null both when no cell is waiting for reuse and when one of another type
    // comes back. The new cell carries the identifier used for the dequeue, which is what lets it
    // be found again later.
    if (!cell)
        cell = std::make_shared<VXPublicServiceListViewCell>(ui::TableViewCellStyle::Default,
                                                             kPublicServiceListCellIdentifier);
    const auto profile = profileAt(indexPath);
    // All three are set even without a profile, because a reused cell still holds the previous
    // row's contents.
    cell->setName(profile ? profile->name : std::nullopt);
    cell->setDescription(profile ? profile->introduction : std::nullopt);
    cell->setPortraitUrl(profile ? profile->portraitUrl : std::nullopt);
    return cell;
}

// One height for all rows, whatever the length of the introduction; the cell's
// fittingContentHeight is not consulted.
std::optional<double> VXPublicServiceListViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath&) {
    return kRowHeight;
}

std::vector<std::string> VXPublicServiceListViewController::sectionIndexTitlesForTableView(ui::TableView&) {
    // The titles are the section keys themselves in the same order, so title n stands for section
    // n.
    return hideSectionHeader ? std::vector<std::string>{} : allKeys;
}

std::optional<std::string> VXPublicServiceListViewController::tableViewTitleForHeaderInSection(ui::TableView&,
                                                                                               int section) {
    // Follows the same flag as the index, so headers and index appear or disappear together.
    if (hideSectionHeader || section < 0 || section >= static_cast<int>(allKeys.size())) return std::nullopt;
    return allKeys[static_cast<size_t>(section)];
}

void VXPublicServiceListViewController::tableViewDidSelectRowAtIndexPath(ui::TableView&,
                                                                         const ui::IndexPath& indexPath) {
    const auto profile = profileAt(indexPath);
    auto navigation = navigationController();
    // Without a navigation controller there is nothing to push onto, so the tap does nothing.
    if (!profile || !navigation) return;
    auto chat = std::make_shared<VXPublicServiceChatViewController>();
    chat->setConversationType(profile->publicServiceType);
    // An absent id or name is passed on as an empty string, and the conversation still opens.
    chat->setTargetId(profile->publicServiceId.value_or(""));
    chat->setUserName(profile->name.value_or(""));
    chat->setTitle(profile->name.value_or(""));
    navigation->pushViewController(chat, true);
}
