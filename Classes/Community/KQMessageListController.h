#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Community/KQMessageListTitle.h"
#include "Classes/Kit/lists/KQPagedList.h"
#include "platform/ui/TableViewController.h"

// What tells one message list from the others: its action, the header that picks the view,
// the two views' titles and what a refused first page says.
struct KQMessageListKind {
    std::string action;
    // "other" for the first view (what others did to the user), "owner" for the second.
    std::string typeKey;
    std::string othersTitle;
    std::string mineTitle;
    // The menu's items, in their order.
    std::vector<std::string> menuItems;
    ui::Size menuSize;
    std::string refusedFirstText;
    std::string pageName;
    // A pull-to-refresh header starts the list over (the comments have one).
    bool pulls = false;
    // One section per entry, ten points apart; else one section.
    bool sectionPerEntry = true;
};

// The shape the comment, mention and like messages share: a title menu between what others did
// to the user (the default) and what the user did to others, twenty entries a page sent with
// "more" on the first page's timeFlag, each menu choice (the view shown included) starting the
// chosen list over. A refused first page empties the list and says refusedFirstText, a refused
// later one "没有更多数据了"; both end the footer. A first page that does not come lays the
// no-network view over the screen, a later one only stops the footer. Answers of a list the
// menu or a pull replaced are dropped. Main thread only.
class KQMessageListController : public ui::TableViewController {
  public:
    static constexpr const char* kCommunity = "CommunityContacts";
    static constexpr const char* kBusyText = "正在加载";
    static constexpr int kPageSize = 20;

    explicit KQMessageListController(KQMessageListKind kind);
    std::optional<std::string> pageName() const override { return kind_.pageName; }
    void viewDidLoad() override;

    // The list the title shows: what others did to the user.
    [[nodiscard]] bool showsOthers() const { return showsOthers_; }
    [[nodiscard]] const std::shared_ptr<KQMessageListTitle>& title() const { return title_; }
    [[nodiscard]] std::size_t numberOfEntries() const { return entries(); }
    // The page the next load-more asks for, and the first page's timeFlag it carries.
    [[nodiscard]] int32_t loadMorePage() const { return pages_.nextPage(); }
    [[nodiscard]] const std::string& creatDateTime() const { return pages_.anchor(); }
    [[nodiscard]] const KQPagedList& pages() const { return pages_; }
    void loadMoreData() { pages_.loadMore(); }
    // The menu's choice: the chosen view's list from its first page.
    void choose(const std::string& item);

    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::optional<double> tableViewHeightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::optional<double> tableViewHeightForFooterInSection(ui::TableView& tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  protected:
    // The entry of an index path: its section when each has one, else its row.
    [[nodiscard]] std::size_t entryIndex(const ui::IndexPath& indexPath) const;
    // How many entries the list holds.
    [[nodiscard]] virtual std::size_t entries() const = 0;
    // Takes a page's records (null or not a list: none) at the placement; returns how many came.
    virtual std::size_t take(const nlohmann::json& userInfo, KQPagedList::Placement placement) = 0;

  private:
    const KQMessageListKind kind_;
    bool showsOthers_ = true;
    std::shared_ptr<KQMessageListTitle> title_;
    KQPagedList pages_;
};

// A message list whose entries are laid out once when mapped (a Frame over each Model) and shown
// by Cell, one section per entry; the table reads each entry's cellH.
template <class Model, class Frame, class Cell>
class KQFramedMessageListController : public KQMessageListController {
  public:
    using KQMessageListController::KQMessageListController;

    [[nodiscard]] const std::vector<std::shared_ptr<Frame>>& dataArr() const { return dataArr_; }

    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;

  protected:
    [[nodiscard]] std::size_t entries() const override { return dataArr_.size(); }
    std::size_t take(const nlohmann::json& userInfo, KQPagedList::Placement placement) override;
    // A record as mapped, before it is laid out.
    virtual void didMap(Model&) {}

  private:
    std::vector<std::shared_ptr<Frame>> dataArr_;
};

// Appends, puts in front of or replaces the entries of a list with a page's.
template <class Entry>
std::size_t placeEntries(std::vector<Entry>& list, std::vector<Entry> page, KQPagedList::Placement placement) {
    const std::size_t count = page.size();
    switch (placement) {
        case KQPagedList::Placement::Replace:
            list = std::move(page);
            break;
        case KQPagedList::Placement::Front:
            list.insert(list.begin(), std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
            break;
        case KQPagedList::Placement::Back:
            list.insert(list.end(), std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
            break;
    }
    return count;
}
