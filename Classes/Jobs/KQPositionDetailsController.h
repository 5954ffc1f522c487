#pragma once

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

class KQPositionActions;
class KQPositionCommentInfoCell;
class KQPositionCommentView;
struct KQPositionCommentInfoModel;
struct KQPositionDetailsModel;

namespace base {
struct Notification;
}

namespace ui {
class Button;
class CollectionView;
class ImageView;
class Label;
class TableView;
class View;
}  // namespace ui

// The position tab of the details container (scene "KQPositionDetailsController" of the
// storyboard "KQPositionAndCompanyDetailsController"): a table whose header shows the position
// (title, salary, city, experience, education, kind of work, welfare tags, duties, requirements,
// the company's data), whose rows are the position's comments, with the comment composer over it
// and the actions bar (KQPositionActions) under it. A company opening one of its own positions
// sets isHiddenBottomView: no bar, and a "评论" button in the navigation bar instead.
//
// The opener sets the record (and the flag) before the view loads. The comments are asked once,
// kCommentsDelay seconds after the view loaded; a new comment goes on top of them locally, votes
// change them in place. Open to visitors. Main thread only.
class KQPositionDetailsController : public ui::ViewController,
                                    public KQAllowGuestAccess,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate,
                                    public ui::CollectionViewDataSource,
                                    public ui::CollectionViewDelegateFlowLayout,
                                    public ui::ScrollViewObserver {
  public:
    static constexpr const char* kStoryboard = "KQPositionAndCompanyDetailsController";
    static constexpr const char* kScene = "KQPositionDetailsController";
    static constexpr const char* kPageName = "职位详情页";
    static constexpr const char* kAuthenticated = "认证企业";
    static constexpr const char* kVisitorCommentText = "注册用户才可发表评论！";
    static constexpr double kCommentsDelay = 0.5;
    static constexpr double kBottomBarHeight = 55;
    // The part of the keyboard's top that the navigation bar and status bar take.
    static constexpr double kTopBarsHeight = 64;

    // Makes the scene known to its storyboard, with the composer's nib (repeating is harmless).
    static void registerScene();

    KQPositionDetailsController();
    ~KQPositionDetailsController() override;
    std::string className() const override { return "KQPositionDetailsController"; }
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

    void setModel(std::shared_ptr<KQPositionDetailsModel> model) { model_ = std::move(model); }
    [[nodiscard]] const std::shared_ptr<KQPositionDetailsModel>& model() const { return model_; }
    void setIsHiddenBottomView(bool hidden) { isHiddenBottomView_ = hidden; }
    [[nodiscard]] bool isHiddenBottomView() const { return isHiddenBottomView_; }

    // The texts the header shows for a record: the city is the last "-" piece of PostCity's first
    // blank-separated word ("" without PostCity); the welfare tags are Welfare split at ",".
    [[nodiscard]] static std::string cityTitle(const KQPositionDetailsModel& model);
    [[nodiscard]] static std::vector<std::string> benefitsOf(const KQPositionDetailsModel& model);

    // --- Comments
    void loadPositionCommentInfo();
    void setupReplyView();
    void keyboardDidChangeFrame(const base::Notification& notification);
    void commentBtnClick(ui::Button& sender);
    // The map of the position's place (the city button's action).
    void showPostAddress(ui::Button& sender);

    [[nodiscard]] const std::vector<std::shared_ptr<KQPositionCommentInfoModel>>& commentArray() const {
        return commentArray_;
    }

    // --- Outlets
    [[nodiscard]] std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> positionName() const { return positionName_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> salary() const { return salary_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> jobDescriptions() const { return jobDescriptions_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> jobRequirements() const { return jobRequirements_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> companyName() const { return companyName_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> companyAddress() const { return companyAddress_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> companyEmail() const { return companyEmail_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> companyTel() const { return companyTel_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> companyNature() const { return companyNature_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> companySize() const { return companySize_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> city() const { return city_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> workExperience() const { return workExperience_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> educationalBackground() const {
        return educationalBackground_.lock();
    }
    [[nodiscard]] std::shared_ptr<ui::Button> jobType() const { return jobType_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::ImageView> vIcon() const { return vIcon_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::CollectionView> benefitsCollectionView() const {
        return benefitsCollectionView_.lock();
    }
    [[nodiscard]] double benefitsCollectionViewHeight() const { return benefitsCollectionViewHeight_; }
    [[nodiscard]] const std::vector<std::string>& benefitsArray() const { return benefitsArray_; }
    [[nodiscard]] std::shared_ptr<KQPositionCommentView> replyView() const { return replyView_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::View> bottomView() const { return bottomView_.lock(); }
    [[nodiscard]] double bottomViewHeight() const { return bottomViewHeight_; }
    [[nodiscard]] std::shared_ptr<ui::Button> commentBtn() const { return commentBtn_.lock(); }
    // The bar's actions; null with isHiddenBottomView.
    [[nodiscard]] const std::shared_ptr<KQPositionActions>& actions() const { return actions_; }
    [[nodiscard]] std::shared_ptr<ui::Button> mainBtn() const;

    // ui::TableViewDataSource / ui::TableViewDelegate
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView& tableView, int section) override;

    // ui::CollectionViewDataSource / ui::CollectionViewDelegateFlowLayout
    int collectionViewNumberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(
        ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;
    std::optional<ui::Size> collectionViewLayoutSizeForItemAtIndexPath(
        ui::CollectionView& collectionView, ui::CollectionViewLayout& layout,
        const ui::IndexPath& indexPath) override;
    // The welfare tags' content height.
    void scrollViewContentSizeDidChange(ui::ScrollView& scrollView) override;

  private:
    void buildHeader(ui::View& header);
    void fillHeader();
    // Lays the header's rows out top to bottom, fits its height and sets it on the table again.
    void fitTableHeader();
    void commentsAnswered(const nlohmann::json& envelope);

    std::shared_ptr<KQPositionDetailsModel> model_;
    bool isHiddenBottomView_ = false;
    std::shared_ptr<KQPositionActions> actions_;
    std::vector<std::shared_ptr<KQPositionCommentInfoModel>> commentArray_;
    std::vector<std::string> benefitsArray_;
    double benefitsCollectionViewHeight_ = 0;
    double bottomViewHeight_ = kBottomBarHeight;

    std::weak_ptr<ui::TableView> tableView_;
    // The table's header, kept while the header is refitted and set on the table again.
    std::shared_ptr<ui::View> headerView_;
    // The header's section titles and captions by outlet name.
    std::map<std::string, std::weak_ptr<ui::View>> headerParts_;
    std::weak_ptr<ui::Label> positionName_;
    std::weak_ptr<ui::Label> salary_;
    std::weak_ptr<ui::Label> jobDescriptions_;
    std::weak_ptr<ui::Label> jobRequirements_;
    std::weak_ptr<ui::Label> companyName_;
    std::weak_ptr<ui::Label> companyAddress_;
    std::weak_ptr<ui::Label> companyEmail_;
    std::weak_ptr<ui::Label> companyTel_;
    std::weak_ptr<ui::Label> companyNature_;
    std::weak_ptr<ui::Label> companySize_;
    std::weak_ptr<ui::Button> city_;
    std::weak_ptr<ui::Button> workExperience_;
    std::weak_ptr<ui::Button> educationalBackground_;
    std::weak_ptr<ui::Button> jobType_;
    std::weak_ptr<ui::ImageView> vIcon_;
    std::weak_ptr<ui::CollectionView> benefitsCollectionView_;
    std::weak_ptr<KQPositionCommentView> replyView_;
    std::weak_ptr<ui::View> bottomView_;
    std::weak_ptr<ui::Button> commentBtn_;
};
