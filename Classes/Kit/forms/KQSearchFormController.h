#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/forms/KKAdrress.h"
#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "Classes/Kit/models/KQTakesPublicTime.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

struct KQSearchPositonModel;

namespace ui {
class Button;
class Label;
class TableView;
class TableViewCell;
class TextField;
class View;
}  // namespace ui

// What tells one search form from the other: its texts, the scene a search opens and the history
// file it lists.
struct KQSearchFormSettings {
    std::string title;
    // The analytics page while the form is shown.
    std::string pageName;
    std::string keywordPlaceholder;
    // The storyboard of the results scene and of the time row's segue (the form's own).
    std::string storyboard;
    std::string resultsScene;
    std::string timeSegue;
    // The footer's notice while the history is empty, and its clear button's title.
    std::string emptyHistoryText;
    std::string clearHistoryText;
    // The history file the form lists and clears, asked afresh at each reading.
    std::function<std::string()> historyPath;
};

// A search form (the position and the resume search): a keyword field (the keyboard up on the
// first appearance), the area row with the province-city-district picker, the publication-time
// row leading to the time chooser by its segue, the job-type buttons and the search button;
// below them the search history with its clear button, each row searching with its stored
// record. A tap on the form or a drag of the list ends editing. Open to visitors.
//
// The form keeps one criteria record for its life and hands that same object to every results
// screen it opens, which may change it (area shortened, count, sort order) and stores it in the
// history; the form reads the history again each time it appears.
class KQSearchFormController : public ui::ViewController,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate,
                               public KQAllowGuestAccess,
                               public KQTakesPublicTime {
  public:
    // What an empty keyword field searches for ("no keyword" to the results).
    static constexpr const char* kAllKeyword = "全部";
    static constexpr const char* kAny = "不限";
    static constexpr const char* kAreaPickerTitle = "省市区选择";
    // The job-type buttons, as the backend's data names the job types.
    static const std::vector<std::string>& jobTypeTitles();

    // The picker's starting place for an area label: its "-"-separated parts as province, city
    // and district; an empty label is the province "不限"; four or more parts give no place.
    [[nodiscard]] static KKAdrress defaultAddressForArea(const std::string& areaText);
    // What the area label shows for a picked place: the most precise part that is not "不限".
    [[nodiscard]] static std::string areaTextForAddress(const KKAdrress& address);

    explicit KQSearchFormController(KQSearchFormSettings settings);
    std::optional<std::string> pageName() const override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    // --- Actions of the form.
    void chooseArea();
    void chooseTime();
    void jobTypeBtnClick(ui::Button& sender);
    void searchBtnClick();
    void clearHistory();
    void finishInput();

    void setTime(std::optional<std::string> time) override { time_ = std::move(time); }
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

  protected:
    // The row of one stored search. By default the history row's nib (KQSearchHistoryCell), else
    // a plain row naming the keyword.
    virtual std::shared_ptr<ui::TableViewCell> historyCell(
        ui::TableView& tableView, const std::shared_ptr<KQSearchPositonModel>& entry);

  private:
    void buildHeader(ui::View& header);
    std::shared_ptr<ui::View> choiceRow(ui::View& header, double y, const std::string& caption,
                                        const std::string& outlet, std::weak_ptr<ui::Label>& value,
                                        void (KQSearchFormController::*action)());
    void buildFooter(ui::TableView& table);
    // Shows text in a choice row's value label; the row fits the label to its new text.
    static void showChoice(const std::weak_ptr<ui::Label>& label, const std::string& text);
    void readHistory();
    void updateFooter();
    void openResults(const std::shared_ptr<KQSearchPositonModel>& criteria);

    const KQSearchFormSettings settings_;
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
