#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/forms/KKAdrress.h"
#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

struct KQSearchPositonModel;

namespace ui {
class Button;
class Label;
class TableView;
class TextField;
class View;
}  // namespace ui

// The full position search form (scene "KQSearchPositionController" of the storyboard of the
// same name): keyword, area from the province-city-district picker, publication time from the
// time screen (its segue "KQChoosePublicTimeController"), job type, and the search button; below
// them the position search history with its clear button. It always searches positions and
// always lists the position history, whatever the account. Open to visitors.
//
// The form keeps one criteria record for its life and hands that same object to every results
// screen it opens, which may change it (area shortened, count, sort order).
class KQSearchPositionController : public ui::ViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate,
                                   public KQAllowGuestAccess {
  public:
    static constexpr const char* kStoryboard = "KQSearchPositionController";
    static constexpr const char* kScene = "KQSearchPositionController";
    // The segue of the time row, to the scene of KQChoosePublicTimeController.
    static constexpr const char* kTimeSegue = "KQChoosePublicTimeController";
    // The results scene of the same storyboard that a search opens.
    static constexpr const char* kResultsScene = "KQSearchResultController";
    // What an empty keyword field searches for ("no keyword" to the results).
    static constexpr const char* kAllKeyword = "全部";
    static constexpr const char* kAny = "不限";
    // The job-type buttons, as the backend's position data names the job types.
    static const std::vector<std::string>& jobTypeTitles();

    // Makes the form, the time screen and the segue between them known to the storyboard
    // (repeating is harmless).
    static void registerScenes();

    // The picker's starting place for an area label: its "-"-separated parts as province, city
    // and district; an empty label is the province "不限"; four or more parts give no place.
    [[nodiscard]] static KKAdrress defaultAddressForArea(const std::string& areaText);
    // What the area label shows for a picked place: the most precise part that is not "不限".
    [[nodiscard]] static std::string areaTextForAddress(const KKAdrress& address);

    KQSearchPositionController();
    std::string className() const override { return "KQSearchPositionController"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // --- Actions of the form.
    void chooseArea();
    void chooseTime();
    void jobTypeBtnClick(ui::Button& sender);
    void searchBtnClick();
    void clearHistory();
    void finishInput();

    // The window chosen on the time screen; the form shows it when it appears again.
    void setTime(std::optional<std::string> time) { time_ = std::move(time); }
    [[nodiscard]] const std::optional<std::string>& time() const { return time_; }

    [[nodiscard]] const std::shared_ptr<KQSearchPositonModel>& searchModel() const { return searchModel_; }
    [[nodiscard]] const std::vector<std::shared_ptr<KQSearchPositonModel>>& dataArr() const {
        return dataArr_;
    }

    [[nodiscard]] std::shared_ptr<ui::TextField> searTextField() const { return searTextField_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> area() const { return area_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> publicTime() const { return publicTime_.lock(); }
    [[nodiscard]] const std::vector<std::shared_ptr<ui::Button>>& jobTypeButtons() const {
        return jobTypeButtons_;
    }
    [[nodiscard]] std::shared_ptr<ui::View> headerView() const { return headerView_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::View> footView() const { return footView_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> footLabel() const { return footLabel_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> footBtn() const { return footBtn_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<std::string> tableViewTitleForHeaderInSection(ui::TableView& tableView,
                                                                int section) override;
    // History rows are not deleted one by one; the clear button empties the list.
    bool tableViewCanEditRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override {
        return false;
    }
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
    void tableViewWillDisplayCellForRowAtIndexPath(ui::TableView& tableView, ui::TableViewCell& cell,
                                                   const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;

  private:
    void buildHeader(ui::View& header);
    std::shared_ptr<ui::View> choiceRow(ui::View& header, double y, const std::string& caption,
                                        const std::string& outlet, std::weak_ptr<ui::Label>& value,
                                        void (KQSearchPositionController::*action)());
    void buildFooter(ui::TableView& table);
    // Shows text in a choice row's value label; the row fits the label to its new text.
    static void showChoice(const std::weak_ptr<ui::Label>& label, const std::string& text);
    void readHistory();
    void updateFooter();
    void openResults(const std::shared_ptr<KQSearchPositonModel>& criteria);

    std::shared_ptr<KQSearchPositonModel> searchModel_;
    std::vector<std::shared_ptr<KQSearchPositonModel>> dataArr_;
    std::optional<std::string> time_;
    // The keyboard comes up on the first appearance (the field needs a window for it).
    bool focusOnAppear_ = true;

    std::weak_ptr<ui::TextField> searTextField_;
    std::weak_ptr<ui::Label> area_;
    std::weak_ptr<ui::Label> publicTime_;
    std::vector<std::shared_ptr<ui::Button>> jobTypeButtons_;
    std::weak_ptr<ui::View> headerView_;
    std::weak_ptr<ui::View> footView_;
    std::weak_ptr<ui::Label> footLabel_;
    std::weak_ptr<ui::Button> footBtn_;
    std::weak_ptr<ui::TableView> tableView_;
};
