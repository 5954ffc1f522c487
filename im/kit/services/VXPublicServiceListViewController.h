#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/TableViewController.h"

class VXPublicServiceProfile;

// The public services the user follows, in sections "#" and "A" to "Z" by the first letter of
// the Mandarin reading of their names, with section titles and an index when more than nine are
// followed. A row opens the service's conversation. The list is read once, when the view loads:
// a service followed or unfollowed later shows in a new screen only.
//
// Threads: the grouping runs on the global queue over a copy of the list and holds the screen
// weakly; the sections and their keys are published together on the main queue, and not at all
// once the screen has gone. Everything else is main-thread only.
class VXPublicServiceListViewController : public ui::TableViewController {
  public:
    using ProfileList = std::vector<std::shared_ptr<VXPublicServiceProfile>>;
    // Sections by key, and their keys in display order ("#" first, then the letters).
    struct Sections {
        std::map<std::string, ProfileList> sections;
        std::vector<std::string> keys;
        // The rows of "#", in list order.
        ProfileList others;
    };
    static constexpr double kRowHeight = 72;
    static constexpr size_t kMostWithoutIndex = 9;

    VXPublicServiceListViewController();
    std::string className() const override { return "VXPublicServiceListViewController"; }

    // The followed services as the client gave them.
    ProfileList friends;
    // The candidate keys "A" to "Z" and "#", in that order.
    std::vector<std::string> keys;
    // The sections that have rows, and their keys (section n is allKeys[n]).
    std::map<std::string, ProfileList> allFriends;
    std::vector<std::string> allKeys;
    // The rows of "#" the last grouping collected.
    ProfileList tempOtherArr;
    // Nine services or fewer at load: neither section titles nor an index.
    bool hideSectionHeader = false;

    // The name's letters, one per UTF-16 unit, upper case ("中国银行" gives "ZGYX"); none for none.
    static std::optional<std::string> hanZiToPinYinWithString(const std::optional<std::string>& name);
    // The grouping of the profiles under the candidate keys; none for none.
    static std::optional<Sections> sortedArrayWithPinYinDic(const std::optional<ProfileList>& profiles,
                                                            const std::vector<std::string>& keys);
    // Reads the followed list and groups it (once, from viewDidLoad).
    void getAllData();

    void viewDidLoad() override;

    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
    std::vector<std::string> sectionIndexTitlesForTableView(ui::TableView& tableView) override;
    std::optional<std::string> tableViewTitleForHeaderInSection(ui::TableView& tableView,
                                                                int section) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  private:
    // The profile of a row; null outside the sections.
    std::shared_ptr<VXPublicServiceProfile> profileAt(const ui::IndexPath& indexPath) const;
    void publish(Sections sections);
};
