#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "Classes/Kit/models/KQShowsStatus.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

class KQReplyView;
class KQStatusDetailFrame;
struct KQStatusModel;
namespace base {
struct Notification;
}
namespace ui {
class TableView;
}

// One status with all its comments ("动态正文"), loaded by its id, with the reply bar that
// rises above the keyboard to comment on it or answer a comment. Openers set the ids and,
// when the status is a row of theirs, the row and the two blocks: refreshDataBlock gets the
// status as shown each time the page goes off screen (only once a status has loaded, and not
// after it was deleted here), deleteStatusBlock the id of a status deleted here, after which
// the page pops itself. A refused load keeps what showed; a failed one lays the no-network
// placeholder over the page until the next good load. Open to visitors. Screens below this
// subsystem make it through the storyboard of its own name.
class KQStatusDetailController : public ui::ViewController,
                                 public KQShowsStatus,
                                 public KQAllowGuestAccess,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate {
  public:
    static constexpr const char* kStoryboard = "KQStatusDetailController";
    static constexpr const char* kTitle = "动态正文";
    static constexpr const char* kPageName = "动态详情页";
    static constexpr const char* kLoadAction = "GetSingleDynamic";
    static constexpr int kPageSize = 1000;
    static constexpr const char* kBusyText = "正在加载数据";
    static constexpr const char* kRefusedText = "暂时没有新的动态哦，请稍后再试";
    static constexpr const char* kDeletedText = "删除成功";

    using RefreshDataBlock =
        std::function<void(const std::shared_ptr<KQStatusModel>&, const std::optional<ui::IndexPath>&)>;
    using DeleteStatusBlock = std::function<void(const std::string& statusId)>;

    // Makes this screen the initial scene of its storyboard.
    static void registerStoryboard();
    ~KQStatusDetailController() override;

    std::string className() const override { return "KQStatusDetailController"; }
    std::optional<std::string> pageName() const override { return std::string(kPageName); }
    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;

    void setStatusID(const std::string& statusID) override { statusID_ = statusID; }
    void setSourceDynamicId(const std::string& sourceDynamicId) override {
        sourceDynamicId_ = sourceDynamicId;
    }
    [[nodiscard]] const std::string& statusID() const { return statusID_; }
    [[nodiscard]] const std::string& sourceDynamicId() const { return sourceDynamicId_; }
    void setIndexPath(std::optional<ui::IndexPath> indexPath) { indexPath_ = indexPath; }
    void setRefreshDataBlock(RefreshDataBlock block) { refreshDataBlock_ = std::move(block); }
    void setDeleteStatusBlock(DeleteStatusBlock block) { deleteStatusBlock_ = std::move(block); }

    // Loads the status (also the pull-to-refresh action).
    void getData();
    void keyboardDidChangeFrame(const base::Notification& notification);

    // The layout record of the status shown; made empty on first read.
    const std::shared_ptr<KQStatusDetailFrame>& statusF();
    [[nodiscard]] std::shared_ptr<KQStatusModel> status() const;
    [[nodiscard]] bool readyDelete() const { return readyDelete_; }
    [[nodiscard]] std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
    [[nodiscard]] std::shared_ptr<KQReplyView> replyView() const { return replyView_.lock(); }

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;

  private:
    void statusAnswered(const nlohmann::json& envelope);
    void endRefreshing();
    void show(std::shared_ptr<KQStatusModel> status);
    void installBlocks(KQStatusModel& status);

    std::string statusID_;
    std::string sourceDynamicId_;
    std::optional<ui::IndexPath> indexPath_;
    RefreshDataBlock refreshDataBlock_;
    DeleteStatusBlock deleteStatusBlock_;
    bool readyDelete_ = false;
    std::shared_ptr<KQStatusDetailFrame> statusF_;
    std::weak_ptr<ui::TableView> tableView_;
    std::weak_ptr<KQReplyView> replyView_;
};
