#pragma once

#include <nlohmann/json_fwd.hpp>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Resume/KQResumeText.h"
#include "platform/base/RecordMapper.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewController.h"

// A list of the resume's entries (education, work experience) from the centre service,
// reloaded at every appearance: the rows are what the answer's "userInfo" holds, whatever its
// status. "编辑" / "完成" enters and leaves editing mode; a row is deleted by a swipe or in
// editing mode and leaves the list at once. The backend refusing the delete, or not being
// reached, puts the row back at its place (unless a reload came meanwhile: the reload shows
// the backend's state) and says why. A row opens the edit form with its entry, the button
// under the rows the add form, both by the storyboard's segues. Main thread only.
class KQResumeEntryList : public ui::TableViewController, public ui::SeguePreparing {
  public:
    struct Setup {
        std::string title;
        std::string pageName;
        // The centre service's actions.
        std::string loadAction;
        std::string deleteAction;
        // Segues of the storyboard: the row's to the edit form, the button's to the add form.
        std::string editSegue;
        std::string addSegue;
        // The button under the rows.
        std::string addTitle;
        double rowHeight = 0;
    };

    static constexpr const char* kStoryboard = "KQProfileViewController";
    static constexpr const char* kEditTitle = "编辑";
    static constexpr const char* kDoneTitle = "完成";

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void getData();
    // The right bar button.
    void edit();
    // Opens the add form.
    void add();

    // A segue started by a row keeps its destination as the form the row's entry goes to.
    void prepareForSegue(ui::StoryboardSegue& segue, const void* sender) override;
    [[nodiscard]] std::shared_ptr<ui::ViewController> nextVc() const { return nextVc_; }

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::optional<double> tableViewHeightForFooterInSection(ui::TableView& tableView, int section) override;
    bool tableViewCanEditRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void tableViewCommitEditingStyleForRowAtIndexPath(ui::TableView& tableView, ui::TableViewCellEditingStyle style,
                                                      const ui::IndexPath& indexPath) override;
    // Between the row's segue being prepared and its form shown: hands over the row's entry.
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  protected:
    explicit KQResumeEntryList(Setup setup);

    // The rows' cells run the segue to the edit form.
    void wireRow(ui::TableViewCell& cell) const { cell.segueIdentifier = setup_.editSegue; }

    // Registers the list's scene, its two forms' scenes and the segues to them (named as
    // the forms' scenes).
    template <class List, class AddForm, class EditForm>
    static void registerEntryScenes(const std::string& listScene) {
        ui::Storyboard::registerScene(kStoryboard, listScene, [] { return std::make_shared<List>(); });
        ui::Storyboard::registerScene(kStoryboard, AddForm::kScene, [] { return std::make_shared<AddForm>(); });
        ui::Storyboard::registerScene(kStoryboard, EditForm::kScene, [] { return std::make_shared<EditForm>(); });
        ui::Storyboard::registerSegue(kStoryboard, AddForm::kScene, AddForm::kScene);
        ui::Storyboard::registerSegue(kStoryboard, EditForm::kScene, EditForm::kScene);
    }

    // --- The entries, kept by the typed list below.
    [[nodiscard]] virtual size_t entryCount() const = 0;
    virtual void takeEntries(const nlohmann::json& records) = 0;
    [[nodiscard]] virtual std::string entryID(size_t row) const = 0;
    // Removes the row's entry; the function returned puts it back at row (or the end).
    virtual std::function<void()> removeEntry(size_t row) = 0;
    // Gives the form the row's entry.
    virtual void handOver(size_t row, ui::ViewController& form) = 0;

  private:
    void loaded(const nlohmann::json& envelope);

    Setup setup_;
    std::shared_ptr<ui::ViewController> nextVc_;
    // Counts the loads that replaced the rows: a delete refused after one leaves the rows alone.
    uint64_t replacements_ = 0;
};

// The list over records of Model, rows of Cell (reuse identifier Cell::kReuseIdentifier,
// setModel), the edit form Form (setModel).
template <class Model, class Cell, class Form>
class KQResumeEntryListOf : public KQResumeEntryList {
  public:
    [[nodiscard]] const std::vector<std::shared_ptr<Model>>& dataArr() const { return dataArr_; }

    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override {
        auto cell = std::dynamic_pointer_cast<Cell>(tableView.dequeueReusableCellWithIdentifier(Cell::kReuseIdentifier));
        if (!cell) cell = std::make_shared<Cell>();
        wireRow(*cell);
        if (auto model = at(indexPath.row)) cell->setModel(model);
        return cell;
    }

  protected:
    using KQResumeEntryList::KQResumeEntryList;

    [[nodiscard]] size_t entryCount() const override { return dataArr_.size(); }
    void takeEntries(const nlohmann::json& records) override {
        dataArr_.clear();
        for (auto& record : base::recordsFromJson<Model>(records))
            dataArr_.push_back(std::make_shared<Model>(std::move(record)));
    }
    [[nodiscard]] std::string entryID(size_t row) const override {
        return row < dataArr_.size() ? resumeText(dataArr_[row]->ID) : std::string();
    }
    std::function<void()> removeEntry(size_t row) override {
        if (row >= dataArr_.size()) return [] {};
        auto entry = dataArr_[row];
        dataArr_.erase(dataArr_.begin() + static_cast<std::ptrdiff_t>(row));
        // The entry goes back before the first of those that followed it which is still listed:
        // failed deletes pending at once then put their rows back in the order they had.
        std::vector<std::weak_ptr<Model>> followers(dataArr_.begin() + static_cast<std::ptrdiff_t>(row),
                                                    dataArr_.end());
        return [this, entry, followers = std::move(followers)] {
            auto place = dataArr_.end();
            for (const auto& follower : followers) {
                auto listed = follower.lock();
                if (!listed) continue;
                if (auto found = std::find(dataArr_.begin(), dataArr_.end(), listed); found != dataArr_.end()) {
                    place = found;
                    break;
                }
            }
            const auto index = static_cast<int>(place - dataArr_.begin());
            dataArr_.insert(place, entry);
            tableView()->insertRowsAtIndexPaths({{0, index}}, ui::TableViewRowAnimation::Fade);
        };
    }
    void handOver(size_t row, ui::ViewController& form) override {
        if (auto* editing = dynamic_cast<Form*>(&form); editing && row < dataArr_.size())
            editing->setModel(dataArr_[row]);
    }

  private:
    std::shared_ptr<Model> at(int row) const {
        if (row < 0 || static_cast<size_t>(row) >= dataArr_.size()) return nullptr;
        return dataArr_[static_cast<size_t>(row)];
    }

    std::vector<std::shared_ptr<Model>> dataArr_;
};
