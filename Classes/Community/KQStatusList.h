#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/lists/KQPagedList.h"
#include "platform/ui/IndexPath.h"

class KQReplyView;
class KQStatusCell;
class KQStatusFrame;
struct KQStatusModel;
namespace base {
struct Notification;
}
namespace ui {
class TableView;
class TableViewCell;
class ViewController;
}  // namespace ui

// The rows of a status list (the feed, a personal home page, the collected statuses) and what
// those screens share: the statuses' three callbacks, the cells and their heights, opening the
// detail page and taking back what it changed, and the reply bar that rides the keyboard.
//
// Rows move while a list is open (a refresh puts new ones on top, a delete takes one out), so
// every change that comes back later names its status by `ID` and lands on the row that holds
// that status now, or nowhere.
//
// A member of its screen: callbacks and observers hold the screen weakly and reach the list
// through it only while it lives. Main thread only.
class KQStatusList {
  public:
    // What the screens differ in.
    struct Kind {
        // Set on every status taken (the head's level mark and menu follow them).
        bool isHomePage = false;
        bool isCollectedStatus = false;
        // A row's detail page may delete its status (the feed); its show-all button never does.
        bool detailDeletes = false;
        bool whiteCells = false;
        // Tapping a row ends editing first.
        bool tapEndsEditing = true;
    };

    explicit KQStatusList(Kind kind);
    KQStatusList(const KQStatusList&) = delete;
    KQStatusList& operator=(const KQStatusList&) = delete;
    ~KQStatusList();

    // Binds the list to its screen and table, lays the reply bar at the bottom edge of the
    // screen's view and follows the keyboard. Call once, when the screen's view loads.
    void attach(ui::ViewController& owner, const std::shared_ptr<ui::TableView>& table);

    // KQPagedList's `take`: maps the page's statuses, gives them the callbacks and puts their
    // frames at the placement; returns how many came.
    std::size_t take(const nlohmann::json& userInfo, KQPagedList::Placement placement);
    // Drops every row (without reloading).
    void clear();

    [[nodiscard]] const std::vector<std::shared_ptr<KQStatusFrame>>& statusFrames() const { return frames_; }
    [[nodiscard]] std::optional<int> rowOf(const std::string& statusId) const;
    [[nodiscard]] std::shared_ptr<KQStatusModel> statusAt(int row) const;
    [[nodiscard]] std::shared_ptr<KQReplyView> replyView() const { return replyView_.lock(); }

    // The table's questions.
    [[nodiscard]] int numberOfRows() const { return static_cast<int>(frames_.size()); }
    [[nodiscard]] std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table,
                                                                const ui::IndexPath& indexPath);
    [[nodiscard]] std::optional<double> heightForRow(const ui::IndexPath& indexPath) const;
    void didSelectRow(ui::TableView& table, const ui::IndexPath& indexPath);
    // Starting to drag the list puts the keyboard down.
    void willBeginDragging();

    // The status detail of a row, pushed; the show-all button opens it without a delete.
    void openDetail(int row, bool withDelete);

    // What the detail page hands back of the status statusId: the likes, the first comments
    // and the comment count. Its own status is not changed.
    void updateFromDetail(const std::string& statusId, const KQStatusModel& shown);
    // The row holding the status is laid out again and reloads (the callbacks' `myBlock`).
    void relayout(const std::shared_ptr<KQStatusModel>& status, bool animated);
    // Every row holding the status goes (fading) and the table reloads.
    void removeStatus(const std::string& statusId);
    // Points the reply bar at the status (and one of its comments) and raises the keyboard.
    void askReply(const std::shared_ptr<KQStatusModel>& status, int64_t row, int64_t comment);

  private:
    void installBlocks(KQStatusModel& status);
    [[nodiscard]] std::shared_ptr<ui::TableView> table() const { return table_.lock(); }

    const Kind kind_;
    std::weak_ptr<ui::ViewController> owner_;
    std::weak_ptr<ui::TableView> table_;
    std::weak_ptr<KQReplyView> replyView_;
    std::vector<std::shared_ptr<KQStatusFrame>> frames_;
    // Identity for the keyboard observer.
    bool observing_ = false;
};
