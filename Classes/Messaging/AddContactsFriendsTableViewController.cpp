/*
 * Reads the phone's contacts, sends their numbers to be matched and lists the registered users
 * found. The path is readAndMatch, ReadAllPeoples, seach, then the pager, whose callbacks end in
 * answered or failed. contacts_ maps each cleaned number to its address book name and serves
 * twice: its keys form the request, and its names label the rows. hideMode_ decides whether the
 * outcome is shown on this screen or leads to a push onto the parent's navigation controller. It
 * has to be set before the view loads, since viewDidLoad otherwise starts a match itself.
 */
#include "Classes/Messaging/AddContactsFriendsTableViewController.h"

#include <nlohmann/json.hpp>

#include "Classes/Kit/lists/KQTakeRecords.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Messaging/FoundUsers.h"
#include "platform/base/Queue.h"
#include "platform/base/Text.h"
#include "platform/base/WhileAlive.h"
#include "platform/device/AddressBook.h"
#include "platform/ui/NavigationController.h"

namespace {

// Of a person's numbers only the first three are looked at.
constexpr std::size_t kMatchedNumbersLookedAt = 3;

// The "count" named here is also the key that answered reads into count_; the two have to stay the
// same.
KQPagePolicy matchingPolicy() {
    return KQPagePolicy{
        .service = KQService::Home,
        .controller = "HomeContacts",
        .action = "SyncMobilePhoneNumbers",
        .style = KQPagePolicy::Style::PageIndexMore,
        .pageSize = AddContactsFriendsTableViewController::kPageSize,
        .end = KQPagePolicy::End::ReachesCount,
        // The screen shows its own busy HUD around reading and matching, and its own failures.
        .firstPage = KQPagePolicy::FirstPage::Quietly,
        .failedNextShowsNotice = false,
        .lowerCamelPagingKeys = true,
        .countKey = "count",
    };
}

// The map's order makes the list sorted and free of duplicates: keys "B" and "A" give "A,B". An
// empty map gives an empty string.
std::string joinedNumbers(const std::map<std::string, std::string>& numbers) {
    std::string list;
    for (const auto& [number, name] : numbers) list += (list.empty() ? "" : ",") + number;
    return list;
}

}  // namespace

// The callbacks capture this while the base and members are still being built. That works because
// they read contacts_, rows_ and seachText_ when called, not here.
AddContactsFriendsTableViewController::AddContactsFriendsTableViewController()
    : KQRecordTableController(
          {.reuseIdentifier = UserSeachTableViewCell::kReuseIdentifier,
           .make = [] { return UserSeachTableViewCell::make(); },
           .bind =
               [this](UserSeachTableViewCell& cell, const std::shared_ptr<ContactsMatchEntry>& entry,
                      const ui::IndexPath&) {
                   // The answer carries the registered name and phone; the address book name comes
                   // from the local map. A phone not found there leaves the label without a name.
                   const auto name = contacts_.find(entry->Phone);
                   cell.show(entry->UserName + " (" + entry->Phone + ")",
                             "通讯录名称 : " + (name != contacts_.end() ? name->second : std::string()),
                             entry->UserHeadPath, entry->UserId);
               },
           .rowHeight = UserSeachTableViewCell::kHeight,
           .select = [this](const std::shared_ptr<ContactsMatchEntry>& entry,
                            const ui::IndexPath&) { FoundUsers::openDetails(*this, entry->FriendId); }}),
      pages_(matchingPolicy(),
             {.fields =
                  [this] {
                      // Read at the time of the call, so a page requested after seach carries the
                      // new list without rebuilding pages_.
                      return KQPagedList::ExtraFields{.leading = {{"strPhone", seachText_}}};
                  },
              .take =
                  [this](const nlohmann::json& userInfo, KQPagedList::Placement placement) {
                      return KQTakeRecords(rows_.records, userInfo, placement);
                  },
              .rowCount = [this] { return rows_.records.size(); },
              .answered = [this](const nlohmann::json& envelope, bool,
                                 bool carried) { answered(envelope, carried); },
              .failed = [this](bool) { failed(); }}) {}

void AddContactsFriendsTableViewController::viewDidLoad() {
    setTitle("通讯录好友");
    setUpTable(UserSeachTableViewCell::kHeight);
    UserSeachTableViewCell::registerWithTable(*tableView());
    pages_.attach(*this, tableView());
    // A hidden run stops here because loadContactsFriends starts the match itself; going on would
    // show the HUD and match twice.
    if (hideMode_) return;
    KQProgressHUD::showMessage(kBusyText);
    readAndMatch();
}

void AddContactsFriendsTableViewController::loadContactsFriends(
    const std::shared_ptr<ui::ViewController>& parent) {
    ++hiddenMatchingRuns_;
    // Set before view() below, which loads the view and so runs viewDidLoad; that method has to
    // find the flag already true.
    hideMode_ = true;
    superViewController_ = parent;
    // The table and its pages stand before the first answer can come.
    (void)view();
    readAndMatch();
}

void AddContactsFriendsTableViewController::readAndMatch() {
    ReadAllPeoples(base::whileAlive(*this, [](AddContactsFriendsTableViewController& screen) {
        // Joined inside the callback, not before the read, because contacts_ is filled by then.
        screen.seach(joinedNumbers(screen.contacts_));
    }));
}

void AddContactsFriendsTableViewController::ReadAllPeoples(std::function<void()> then) {
    auto book = device::AddressBook::create();
    // Without an address book the continuation still runs, at once and before this method returns,
    // so the match goes on with the numbers held.
    if (!book) {
        if (then) then();
        return;
    }
    // The callback holds book, which keeps the address book alive until the access answer has been
    // handled.
    auto read =
        base::whileAlive(*this, [book, then](AddContactsFriendsTableViewController& screen, bool granted) {
            // Refused: nothing is read, and the match goes with the numbers held (none).
            if (granted) {
                // Entries are added or overwritten and the map is not cleared first, so a second
                // read keeps numbers found earlier. The temporary map may give up its names by
                // move.
                for (auto& [number, name] : mobileNumbers(book->allPeople()))
                    screen.contacts_[number] = std::move(name);
                const auto account = KQAccountTool::account();
                // Done after the fill, so that the user's own number is not matched with
                // themselves.
                if (account && account->Phone) screen.contacts_.erase(*account->Phone);
            }
            if (then) then();
        });
    // The answer comes on a thread of its own; the screen goes on on the main queue.
    book->requestAccess([read](bool granted) mutable {
        base::mainQueue().async([read, granted]() mutable { read(granted); });
    });
}

std::optional<std::string> AddContactsFriendsTableViewController::cleanedMobileNumber(
    const std::string& written) {
    std::string number;
    for (char c : written)
        if (c != ' ' && c != '-' && c != '*' && c != ';') number += c;
    // Dropping the prefix costs no usable number, since those start with "1". "86 130-0000-0000"
    // first becomes "8613000000000", then "13000000000", which has 11 characters and passes.
    if (number.starts_with("86")) number.erase(0, 2);
    // The size is tested first, so front() is not reached on an empty string.
    if (number.size() != 11 || number.front() != '1') return std::nullopt;
    return number;
}

std::map<std::string, std::string> AddContactsFriendsTableViewController::mobileNumbers(
    const std::vector<device::AddressBookPerson>& people) {
    std::map<std::string, std::string> numbers;
    for (const auto& person : people) {
        const std::string name = person.lastName + person.firstName;
        // The limit counts numbers as stored, before cleaning: with five numbers of which the
        // second is unusable, the first and third are taken and the fourth is not looked at.
        const std::size_t looked = std::min(person.phoneNumbers.size(), kMatchedNumbersLookedAt);
        for (std::size_t i = 0; i < looked; ++i)
            if (auto number = cleanedMobileNumber(person.phoneNumbers[i])) numbers[*number] = name;
    }
    return numbers;
}

void AddContactsFriendsTableViewController::seach(const std::string& numbers) {
    // Text and count are set before the restart, because the page's request fields read seachText_
    // and the old total does not belong to the new match.
    seachText_ = numbers;
    count_ = 0;
    FoundUsers::restart(pages_, rows_.records, tableView().get());
}

void AddContactsFriendsTableViewController::loadMoreData() {
    // Passes the rows held and the total from the last accepted answer, for example 10 of 23.
    FoundUsers::loadMore(pages_, rows_.records.size(), count_, tableView().get());
}

void AddContactsFriendsTableViewController::answered(const nlohmann::json& envelope, bool carried) {
    KQProgressHUD::hideHUD();
    if (carried) {
        count_ = base::text::intValue(KQBackendRequest::text(envelope, "count"));
        // hideMode_ stays true after the push, so pushed_ is what keeps the answers to later pages
        // from pushing the screen again.
        if (hideMode_ && !pushed_) {
            pushed_ = true;
            // The parent is held weakly: if it has gone, or has no navigation controller, nothing
            // is pushed.
            auto parent = superViewController_.lock();
            auto navigation = parent ? parent->navigationController() : nullptr;
            if (navigation) navigation->pushViewController(shared_from_this(), true);
        }
        return;
    }
    // A refusal in a hidden run ends here, before the message and the delayed pop meant for a
    // visible screen.
    if (hideMode_) return;
    KQProgressHUD::showError(KQBackendRequest::message(envelope));
    closeLater();
}

// Unlike a refusal, this path has no envelope to take a reason from, so it shows the fixed text.
void AddContactsFriendsTableViewController::failed() {
    KQProgressHUD::hideHUD();
    if (hideMode_) return;
    KQProgressHUD::showError(kSyncFailed);
    closeLater();
}

void AddContactsFriendsTableViewController::closeLater() {
    // The delay leaves the error message on screen for 1.5 s before the pop.
    base::mainQueue().asyncAfter(
        kPopDelay, base::whileAlive(*this, &AddContactsFriendsTableViewController::popViewController));
}

void AddContactsFriendsTableViewController::popViewController() {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}
