#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Jobs/KQPositionClassificationsModel.h"
#include "Classes/Jobs/KQZhaopinClassificationsTableViewCell.h"
#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "Classes/Kit/models/KQCheckNews.h"
#include "Classes/Kit/models/KQShowsSearchResults.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

struct KQSearchPositonModel;
class KQExchangeImageTitleButton;
class KQRotationTimer;
class KQZhaopinSearchTextView;

namespace ui {
class Button;
class TableView;
}  // namespace ui

// The search tab root for both roles (initial scene of the storyboard "KQSearchPositionController"):
// the city button and the keyword field in the navigation bar, the job-type buttons, the search
// button and the entries to the search form and the classifications above a table of three
// sections: the hot names, the foldable class grid and the last five searches. Every search opens
// the position results for a person and the resume results for a company. For a person it also
// asks every 120 seconds whether positions were published since the tab was last shown, which the
// tab bar shows as the recruitment badge; showing the tab clears it for every role.
//
// Open to visitors. The poll timer holds the screen weakly and ends with it, so a tab bar that
// was replaced (sign-out, the next login) polls no more.
class KQSearchPositionViewController : public ui::ViewController,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate,
                                       public KQAllowGuestAccess,
                                       public KQCheckNews {
  public:
    static constexpr const char* kStoryboard = "KQSearchPositionController";
    // The scenes a search or an entry opens, by storyboard and identifier.
    static constexpr const char* kPositionResultsScene = "KQSearchResultController";
    static constexpr const char* kPositionFormScene = "KQSearchPositionController";
    static constexpr const char* kResumeStoryboard = KQShowsSearchResults::kResumeStoryboard;
    static constexpr const char* kResumeResultsScene = KQShowsSearchResults::kResumeResultsScene;
    static constexpr const char* kPageName = "搜索职位页";
    static constexpr const char* kAnyValue = "不限";
    // The per-user defaults key of the last visit, and what a person who never came is asked with.
    static constexpr const char* kLastOperateTimeKey = "KQRecruitLastOperateTime";
    static constexpr const char* kNeverVisited = "1970-01-01";
    static constexpr double kPollInterval = 120;
    static constexpr double kHeaderHeight = 50;
    static constexpr double kHistoryRowHeight = 37;
    static constexpr int kHotSection = 0;
    static constexpr int kClassSection = 1;
    static constexpr int kHistorySection = 2;

    // Makes this screen the initial scene of its storyboard.
    static void registerStoryboard();

    // Whether the stored account is a person's (a job seeker's); read afresh at every call.
    [[nodiscard]] static bool isPerson();
    // The criteria of a tapped name: the name as keyword, any area, time and job type.
    [[nodiscard]] static std::shared_ptr<KQSearchPositonModel> criteriaForName(const std::string& name);
    // Pushes the results screen of the role (position results for a person, resume results for
    // a company) on from's navigation with the criteria. False when the scene is unknown.
    static bool openResults(ui::ViewController& from, std::shared_ptr<KQSearchPositonModel> criteria,
                            bool person);
    // Pushes the initial scene of the storyboard (or one of its scenes) on from's navigation.
    static bool pushScene(ui::ViewController& from, const std::string& storyboard,
                          const std::string& scene = {});

    KQSearchPositionViewController();
    ~KQSearchPositionViewController() override;
    std::string className() const override { return "KQSearchPositionViewController"; }
    std::optional<std::string> pageName() const override;
    bool allowGuestAccess() const override { return true; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Outlets and state.
    [[nodiscard]] std::shared_ptr<KQExchangeImageTitleButton> areaBtn() const { return areaBtn_.lock(); }
    [[nodiscard]] std::shared_ptr<KQZhaopinSearchTextView> searchTextView() const { return searchTextView_.lock(); }
    [[nodiscard]] const std::vector<std::shared_ptr<ui::Button>>& jobTypeButtons() const { return jobTypeButtons_; }
    [[nodiscard]] std::shared_ptr<ui::Button> searchButton() const { return searchButton_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
    // Absent until the classes' first accepted answer.
    [[nodiscard]] const std::optional<KQPositionClassificationsModel::Data>& data() const { return data_; }
    [[nodiscard]] const std::vector<std::shared_ptr<KQSearchPositonModel>>& searchHistoryData() const {
        return searchHistoryData_;
    }
    // The role's history file.
    [[nodiscard]] static std::string searchHistoryPath();
    [[nodiscard]] const KQZhaopinClassificationsTableViewCell::Sizes& sizes() const { return sizes_; }
    [[nodiscard]] int selectedIndex() const { return unfolding_.selectedIndex; }
    [[nodiscard]] bool isShowClassifications() const { return isShowClassifications_; }
    [[nodiscard]] double collectionViewHeight() const { return collectionViewHeight_; }
    [[nodiscard]] double searchHistoryTableViewHeight() const { return searchHistoryTableViewHeight_; }
    [[nodiscard]] const std::shared_ptr<KQSearchPositonModel>& searchModel();
    // The poll timer while it runs.
    [[nodiscard]] const std::unique_ptr<KQRotationTimer>& pollTimer() const { return pollTimer_; }

    // Actions.
    void areaBtnClick(ui::Button& sender);
    void jobTypeBtnClick(ui::Button& sender);
    void searchBtnClick(ui::Button& sender);
    void positionTypeBtnClick(ui::Button& sender);
    void typeBtnClick(ui::Button& sender);
    void search(const std::string& name);
    void clearHistory();
    // Shows or hides the class grid (the class header's switch).
    void switchClassifications();
    // The entries: the search form (the resume search for a company) and the classifications.
    void openSearchForm();
    void openClassifications();

    // Polling.
    void checkNews() override;
    void setupUnreadCount();

    // Table.
    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView& tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;

  private:
    void setupNavigationBar();
    void buildHeader(ui::View& header);
    void loadClasses();
    void readHistory();
    void setCollectionViewHeight(double height);

    std::weak_ptr<KQExchangeImageTitleButton> areaBtn_;
    std::weak_ptr<KQZhaopinSearchTextView> searchTextView_;
    std::vector<std::shared_ptr<ui::Button>> jobTypeButtons_;
    std::weak_ptr<ui::Button> searchButton_;
    std::weak_ptr<ui::TableView> tableView_;
    std::optional<KQPositionClassificationsModel::Data> data_;
    std::vector<std::shared_ptr<KQSearchPositonModel>> searchHistoryData_;
    KQZhaopinClassificationsTableViewCell::Sizes sizes_;
    KQZhaopinClassificationsTableViewCell::Unfolding unfolding_;
    bool isShowClassifications_ = false;
    double collectionViewHeight_ = 0;
    double searchHistoryTableViewHeight_ = kHistoryRowHeight;
    std::shared_ptr<KQSearchPositonModel> searchModel_;
    std::unique_ptr<KQRotationTimer> pollTimer_;
};
