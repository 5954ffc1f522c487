#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/Jobs/KQPositionClassificationsModel.h"
#include "Classes/Jobs/KQZhaopinClassificationsTableViewCell.h"
#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

namespace ui {
class Button;
class TableView;
}  // namespace ui

// The hot names and the job classes as grids of buttons, with pull-to-refresh, under a search
// field that only leads on to the role's search entry. A hot name or a sub-class searches at
// once; a class unfolds its sub-classes. isPerson (NO unless the opener sets it) chooses the
// texts and where a search leads: position results, or resume results for a company.
class KQZhaopinClassificationsViewController : public ui::ViewController,
                                               public ui::TableViewDataSource,
                                               public ui::TableViewDelegate,
                                               public ui::TextFieldDelegate,
                                               public KQAllowGuestAccess {
  public:
    static constexpr const char* kScene = "KQZhaopinClassificationsViewController";
    static constexpr const char* kPageName = "招聘职业分类页";
    static constexpr double kHeaderHeight = 40;
    static constexpr double kSearchFieldHeight = 44;

    // A scene of the search tab's storyboard (a company's classifications unless the opener
    // sets isPerson).
    static void registerScene();

    std::string className() const override { return "KQZhaopinClassificationsViewController"; }
    bool allowGuestAccess() const override { return true; }

    void setIsPerson(bool isPerson) { isPerson_ = isPerson; }
    [[nodiscard]] bool isPerson() const { return isPerson_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    [[nodiscard]] std::shared_ptr<ui::TextField> searchTF() const { return searchTF_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
    // Absent until the first accepted answer; then replaced by each one.
    [[nodiscard]] const std::optional<KQPositionClassificationsModel::Data>& data() const { return data_; }
    [[nodiscard]] const KQZhaopinClassificationsTableViewCell::Sizes& sizes() const { return sizes_; }
    [[nodiscard]] int selectedIndex() const { return unfolding_.selectedIndex; }

    // Actions.
    void typeBtnClick(ui::Button& sender);
    void jobTypeBtnClick(ui::Button& sender);
    void search(const std::string& name);
    void loadData();

    // Table.
    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView& tableView, int section) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
    // The field never edits: it opens the role's search entry instead.
    bool textFieldShouldBeginEditing(ui::TextField& field) override;

  private:
    [[nodiscard]] std::vector<std::string> namesOf(int section) const;

    std::weak_ptr<ui::TextField> searchTF_;
    std::weak_ptr<ui::TableView> tableView_;
    std::optional<KQPositionClassificationsModel::Data> data_;
    KQZhaopinClassificationsTableViewCell::Sizes sizes_;
    KQZhaopinClassificationsTableViewCell::Unfolding unfolding_;
    bool isPerson_ = false;
};
