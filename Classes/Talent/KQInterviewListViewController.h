#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/lists/KQPagedList.h"
#include "Classes/Kit/lists/KQRecordDataSource.h"
#include "platform/base/Date.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

class KQInterviewListCell;
struct KQCommonResumeManageCellModel;

namespace ui {
class Button;
class ScrollView;
class TableView;
}  // namespace ui

// The company's interviews by day (scene kScene of the storyboard "ResumeManagement", the middle
// tab of its resume management): a strip of the days with arranged interviews, four in view,
// over the candidates of the selected day, ten a page. The days come when the view loads and
// again at every later appearance; the first day not yet past is selected (the last one when all
// are past). The day at the strip's left edge is the selected one: a tapped day scrolls there.
// A day's rows, page and end are kept until the days come again, so going back to a day shows
// its rows without a request.
//
// Each day is a list of its own on the one table: answers of requests sent for a day left, or
// before the days came again, are dropped (the day asks again when it has no rows). A first page
// asked with no day to ask for says "没有面试数据"; a load-more then sends nothing. Main thread
// only.
class KQInterviewListViewController : public ui::ViewController,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate {
  public:
    static constexpr const char* kScene = "KQInterviewListViewController";
    static constexpr const char* kPageName = "企业面试列表页";
    static constexpr const char* kNoDaysText = "没有面试数据";
    static constexpr int kPageSize = 10;
    static constexpr double kStripHeight = 50;
    static constexpr int kDaysInView = 4;
    // How the backend writes a day's time.
    static constexpr const char* kDayTimeFormat = "yyyy/M/d H:mm:ss";

    KQInterviewListViewController();
    std::string className() const override { return "KQInterviewListViewController"; }
    std::optional<std::string> pageName() const override { return kPageName; }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    // A day's button title: "MM月dd日\nEEEE" of its time; empty when the time cannot be read.
    [[nodiscard]] static std::string dayTitle(const std::string& interViewTime);
    // The day selected first among the days' times: the first one now or later (or unreadable),
    // else the last; `current` when there are none.
    [[nodiscard]] static int firstSelectedDay(const std::vector<std::string>& times, base::Date now,
                                              int current);

    // --- Actions.
    void loadDate();
    void loadNewData() { pages_.refresh(); }
    void loadMoreData() { pages_.loadMore(); }
    // A day button's touch.
    void click(ui::Button& sender);

    [[nodiscard]] std::shared_ptr<ui::ScrollView> dateScrollView() const { return dateScrollView_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
    // The days' times as the backend sent them, and their button titles.
    [[nodiscard]] const std::vector<std::string>& origDateArr() const { return origDateArr_; }
    [[nodiscard]] const std::vector<std::string>& dateArr() const { return dateArr_; }
    [[nodiscard]] int itemIndex() const { return itemIndex_; }
    // The rows shown: the selected day's.
    [[nodiscard]] const std::vector<std::shared_ptr<KQCommonResumeManageCellModel>>& dataArr() const {
        return rows_.records;
    }
    // The page the next load-more of the selected day asks for.
    [[nodiscard]] int32_t PageIndex() const { return pages_.nextPage(); }

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;
    void scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView) override;

  private:
    // A day not shown: what it had when it was left.
    struct KeptDay {
        std::vector<std::shared_ptr<KQCommonResumeManageCellModel>> rows;
        KQPagedList::Position position;
        bool ended = false;
    };

    void daysAnswered(const nlohmann::json& envelope);
    void buildStrip();
    // The day at the strip's left edge becomes the selected one.
    void selectedItem();
    void showDay(int index);
    [[nodiscard]] double dayWidth() const;
    [[nodiscard]] bool hasDay(int index) const;

    std::weak_ptr<ui::ScrollView> dateScrollView_;
    std::weak_ptr<ui::TableView> tableView_;
    std::vector<std::string> origDateArr_;
    std::vector<std::string> dateArr_;
    int itemIndex_ = 0;
    std::map<int, KeptDay> keptDays_;
    bool isNeedsRefreshData_ = false;
    // Raised by every days request: an older days answer is dropped.
    uint64_t daysGeneration_ = 0;
    KQRecordDataSource<KQCommonResumeManageCellModel, KQInterviewListCell> rows_;
    KQPagedList pages_;
};
