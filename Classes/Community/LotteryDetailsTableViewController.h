#pragma once

#include <boost/describe/class.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Community/LotteryDetailsTableViewCell.h"
#include "Classes/Kit/lists/KQPagedList.h"
#include "Classes/Kit/lists/KQRecordTableController.h"

// One of the signed-in user's lottery wins, as the records list shows it.
struct KQLotteryWin {
    std::string WinningDateTime;
    std::string PrizeName;
    std::string WinningCode;
    std::string Num;
    std::string Unit;
    // "True" once the prize was handed out; any other text is not.
    std::string IsHandOut;
};
BOOST_DESCRIBE_STRUCT(KQLotteryWin, (), (WinningDateTime, PrizeName, WinningCode, Num, Unit, IsHandOut))

// The signed-in user's lottery wins, ten to a page under a column header, pushed from the
// lottery's "记录". Every answer that decodes carries a page (its status is not read) and its
// `count`; once the list holds `count` records it asks for nothing more. The page number moves
// on only with an answer, so a page that did not come is asked for again. Main thread only.
class LotteryDetailsTableViewController
    : public KQRecordTableController<KQLotteryWin, LotteryDetailsTableViewCell> {
  public:
    static constexpr const char* kTitle = "中奖历史记录";
    static constexpr const char* kPageName = "中奖历史记录页";
    static constexpr int kPageSize = 10;
    static constexpr double kRowHeight = 50;
    static constexpr double kHeaderHeight = 30;
    static constexpr const char* kHandedOut = "已发放";
    static constexpr const char* kNotHandedOut = "未发放";

    LotteryDetailsTableViewController();
    std::string className() const override { return "LotteryDetailsTableViewController"; }
    std::optional<std::string> pageName() const override { return std::string(kPageName); }
    void viewDidLoad() override;

    // The first page and the footer's action.
    void loadData();

    [[nodiscard]] const std::vector<std::shared_ptr<KQLotteryWin>>& data() const { return rows_.records; }
    [[nodiscard]] int32_t loadMorePage() const { return pages_.pageIndex(); }
    [[nodiscard]] int64_t count() const { return count_; }

    std::optional<double> tableViewHeightForHeaderInSection(ui::TableView&, int) override {
        return kHeaderHeight;
    }
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView& tableView, int section) override;

  private:
    bool mayAskMore();

    int64_t count_ = 0;
    KQPagedList pages_;
};
