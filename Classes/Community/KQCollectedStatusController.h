#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Community/KQStatusList.h"
#include "Classes/Kit/lists/KQPagedList.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

class KQStatusFrame;
namespace ui {
class TableView;
}

// "收藏": the statuses the signed-in user collected, in the backend's order, twenty a page, every
// page on the anchor of the first. Rows open the detail page and take the reply bar like the
// feed's; "取消收藏" in a status's menu takes its row out. A refused first page says there is
// nothing new, a refused later one that there is no more; both close the footer. Made plainly
// and pushed by the status messages screen. Main thread only.
class KQCollectedStatusController : public ui::ViewController,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate {
  public:
    static constexpr const char* kTitle = "收藏";
    static constexpr const char* kPageName = "收藏的动态列表页";
    static constexpr const char* kAction = "GetMyCollectDynamic";
    static constexpr const char* kBusyText = "正在加载";
    static constexpr const char* kRefusedFirstText = "暂时没有新的收藏哦，请稍后再试";
    static constexpr const char* kRefusedNextText = "没有更多收藏了";
    static constexpr int kPageSize = 20;

    KQCollectedStatusController();
    std::string className() const override { return "KQCollectedStatusController"; }
    std::optional<std::string> pageName() const override { return std::string(kPageName); }
    void viewDidLoad() override;

    void loadMoreData() { pages_.loadMore(); }
    // The page the next load-more asks for.
    [[nodiscard]] int32_t loadMorePage() const { return pages_.nextPage(); }
    // The first answer's `timeFlag`, which every later page is sent with.
    [[nodiscard]] const std::string& creatDateTime() const { return pages_.anchor(); }
    [[nodiscard]] const std::vector<std::shared_ptr<KQStatusFrame>>& statusFrames() const {
        return list_.statusFrames();
    }
    [[nodiscard]] std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
    [[nodiscard]] const KQStatusList& statusList() const { return list_; }

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;

  private:
    KQStatusList list_;
    KQPagedList pages_;
    std::weak_ptr<ui::TableView> tableView_;
};
