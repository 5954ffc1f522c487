#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/lists/KQPagedList.h"
#include "Classes/Kit/lists/KQRecordTableController.h"
#include "Classes/Messaging/UserSeachTableViewCell.h"

namespace device {
struct AddressBookPerson;
}

// Matching the address book with registered users, ten a page. Only the cleaned mobile numbers
// leave the device (all of them with every page, as header values, so ciphered as every one
// is); names stay on it, nothing is read without access, and no number is ever written to a
// log. Normal mode: opened from the friends page, it reads and matches under a busy HUD and
// closes itself 1.5 s after a failure with its reason. Hidden mode (loadContactsFriends): the
// chat tab starts it after a password login; it reads and matches unseen, pushes itself onto
// the chat tab's navigation controller at the first accepted answer (with no matches too), and
// says nothing of failures. A page is counted only when an accepted answer brings it. A scene of
// the storyboard "KQChat". Main thread only.
class AddContactsFriendsTableViewController
    : public KQRecordTableController<ContactsMatchEntry, UserSeachTableViewCell> {
  public:
    static constexpr const char* kBusyText = "正在为您查找通讯录好友";
    static constexpr const char* kSyncFailed = "通讯录好友同步错误,可能由于网络问题或您的通讯录好友过多";
    static constexpr double kPopDelay = 1.5;
    static constexpr int kPageSize = 10;

    AddContactsFriendsTableViewController();
    std::string className() const override { return "AddContactsFriendsTableViewController"; }
    std::optional<std::string> pageName() const override { return "同步通讯录好友页"; }
    void viewDidLoad() override;

    // The hidden matching on behalf of parent, whose navigation controller gets the screen at
    // the first accepted answer.
    void loadContactsFriends(const std::shared_ptr<ui::ViewController>& parent);
    // Fills contactsDictionary from the address book once access is answered (on the main
    // queue; the main loop runs meanwhile), then runs then.
    void ReadAllPeoples(std::function<void()> then);
    // A new match of the numbers (joined by ",") from page 1.
    void seach(const std::string& numbers);
    void loadMoreData();
    void popViewController();

    // A number as a phone writes it, cleaned: " ", "-", "*" and ";" go, then a leading "86"
    // once; nullopt unless 11 characters starting with "1" remain.
    [[nodiscard]] static std::optional<std::string> cleanedMobileNumber(const std::string& written);
    // The persons' usable numbers (of the first three each) with the name, last name first; a
    // number met again takes the later name.
    [[nodiscard]] static std::map<std::string, std::string> mobileNumbers(
        const std::vector<device::AddressBookPerson>& people);

    [[nodiscard]] const std::map<std::string, std::string>& contactsDictionary() const { return contacts_; }
    [[nodiscard]] const std::string& seachText() const { return seachText_; }
    [[nodiscard]] bool hideMode() const { return hideMode_; }
    [[nodiscard]] int64_t loadMorePage() const { return pages_.pageIndex(); }
    [[nodiscard]] int64_t count() const { return count_; }
    [[nodiscard]] const std::vector<std::shared_ptr<ContactsMatchEntry>>& seachResults() const {
        return rows_.records;
    }
    // How often the hidden matching was asked for.
    [[nodiscard]] int hiddenMatchingRuns() const { return hiddenMatchingRuns_; }

  private:
    void answered(const nlohmann::json& envelope, bool carried);
    void failed();
    void closeLater();
    void readAndMatch();

    std::map<std::string, std::string> contacts_;
    std::string seachText_;
    int64_t count_ = 0;
    bool hideMode_ = false;
    bool pushed_ = false;
    std::weak_ptr<ui::ViewController> superViewController_;
    int hiddenMatchingRuns_ = 0;
    KQPagedList pages_;
};
