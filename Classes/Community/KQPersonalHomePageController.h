#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Community/KQStatusList.h"
#include "Classes/Kit/lists/KQPagedList.h"
#include "Classes/Kit/models/KQShowsHomePage.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

class KQHomePageToolBar;
class KQPersonalPageHeader;
class KQStatusFrame;
struct KQHomePageHeaderModel;
namespace ui {
class TableView;
}

// A user's personal home page, named by the user's id: the owner's header, then the owner's
// statuses, newest first, ten a page on the anchor of the latest page that came. Another
// user's page has the follow, chat and shield bar at the bottom; one's own has none. The
// footer closes once the list holds the answer's `count` (a refused or count-less answer
// reads 0). Rows open the detail page and take the reply bar as the feed's do. Screens below
// this subsystem make it through the storyboard of its own name, which holds nothing else.
// Closed to visitors. Main thread only.
class KQPersonalHomePageController : public ui::ViewController,
                                     public KQShowsHomePage,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate {
  public:
    static constexpr const char* kStoryboard = "KQPersonalHomePageController";
    static constexpr const char* kPageName = "个人主页";
    static constexpr const char* kAction = "GetMyDynamic";
    static constexpr const char* kBusyText = "正在加载";
    static constexpr int kPageSize = 10;
    static constexpr double kToolBarHeight = 49;
    // The list starts this far above the view's top edge.
    static constexpr double kTableRaise = 5;

    // Makes this screen the initial scene of its storyboard.
    static void registerStoryboard();
    KQPersonalHomePageController();

    std::string className() const override { return "KQPersonalHomePageController"; }
    std::optional<std::string> pageName() const override { return std::string(kPageName); }
    void viewDidLoad() override;

    void setHomeID(const std::string& homeID) override { homeID_ = homeID; }
    [[nodiscard]] const std::string& homeID() const { return homeID_; }

    void loadMoreData() { pages_.loadMore(); }
    // The page the next load-more asks for.
    [[nodiscard]] int32_t loadMorePage() const { return pages_.nextPage(); }
    // The paging anchor: the latest accepted answer's `timeFlag`.
    [[nodiscard]] const std::string& creatDateTime() const { return pages_.anchor(); }

    [[nodiscard]] const std::vector<std::shared_ptr<KQStatusFrame>>& statusFrames() const {
        return list_.statusFrames();
    }
    [[nodiscard]] const KQStatusList& statusList() const { return list_; }
    [[nodiscard]] std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
    [[nodiscard]] std::shared_ptr<KQPersonalPageHeader> pageHeaderView() const {
        return pageHeaderView_.lock();
    }
    // nullptr on one's own page.
    [[nodiscard]] std::shared_ptr<KQHomePageToolBar> toolBar() const { return toolBar_.lock(); }

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;

  private:
    void setupTableView();
    void answered(const nlohmann::json& envelope, bool carried);

    std::string homeID_;
    KQStatusList list_;
    KQPagedList pages_;
    std::weak_ptr<ui::TableView> tableView_;
    std::weak_ptr<KQPersonalPageHeader> pageHeaderView_;
    std::weak_ptr<KQHomePageToolBar> toolBar_;
};
