#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/AlertView.h"
#include "platform/ui/TableViewController.h"

namespace ui {
class TextField;
class View;
}  // namespace ui
class PlaceholderTextView;

// The form behind an education entry or a work experience, added or edited: a start and an
// end month picked on rows 0 and 1 ("yyyy-MM", the day dropped, the two never compared), two
// more required rows, and an optional description. "保存" sends the five texts to the centre
// service; leaving with the four required rows filled asks first ("不保存" / "保存").
//
// The form leaves only when the backend takes the entry (status "1"); a refusal shows its
// message and a lost connection the no-network notice, and everything typed stays. A save
// sends nothing more while one is on its way. Main thread only.
class KQResumeEntryForm : public ui::TableViewController, public ui::AlertViewDelegate {
  public:
    std::optional<std::string> pageName() const override;
    // A row after the two dates.
    struct Row {
        std::string caption;
        std::string outlet;
        std::string placeholder;
        // A chosen row is filled by the chooser its selection shows through this segue of the
        // storyboard, not by typing; empty: a typed row.
        std::string chooserSegue = {};
    };
    // What tells one form from the others.
    struct Setup {
        std::string title;
        std::string pageName;
        // The centre service's action that takes the entry.
        std::string action;
        // The two required rows after the dates.
        std::array<Row, 2> rows;
        std::string describeCaption;
        std::string describeOutlet;
        std::string describePlaceholder;
        // Shown when a required row is empty.
        std::string incomplete;
        // The leave alert's question.
        std::string leaveQuestion;
        // The headers of the start, the end, the two rows and the description, in sending order.
        std::array<std::string, 5> headers;
    };

    static constexpr int kStartTimeRow = 0;
    static constexpr int kEndTimeRow = 1;
    static constexpr const char* kMonthFormat = "yyyy-MM";

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void save();
    // Asks before leaving when the four required rows hold text; pops otherwise.
    void back();
    // "不保存" (0) pops, "保存" saves.
    void clickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;
    // Ends editing; rows 0 and 1 open the month pickers (a chosen row's segue shows its chooser).
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    std::shared_ptr<ui::TextField> startTime() const { return startTime_; }
    std::shared_ptr<ui::TextField> endTime() const { return endTime_; }
    // The two rows after the dates, by their place (0 or 1).
    std::shared_ptr<ui::TextField> rowField(size_t index) const { return rowFields_.at(index); }
    std::shared_ptr<PlaceholderTextView> describeText() const { return describeText_; }

  protected:
    explicit KQResumeEntryForm(Setup setup);

    // Runs at every appearance before the page event: the edit forms fill in their entry.
    virtual void setupUI() {}
    // The edit forms name their entry with the "ID" header after the password.
    [[nodiscard]] virtual std::optional<std::string> entryID() const { return std::nullopt; }

    // Writes the texts into the inputs and lights their icons.
    void fill(const std::string& start, const std::string& end, const std::string& first,
              const std::string& second, const std::string& describe);
    void setRowText(size_t index, const std::string& text);

  private:
    [[nodiscard]] std::vector<std::shared_ptr<ui::TextField>> requiredFields() const;
    // The five inputs, as their texts are observed.
    [[nodiscard]] std::vector<std::shared_ptr<ui::View>> inputs() const;
    [[nodiscard]] bool requiredFilled() const;
    void pickMonth(const std::shared_ptr<ui::TextField>& field);
    void pop();
    void observeTyping();

    Setup setup_;
    std::shared_ptr<ui::TextField> startTime_;
    std::shared_ptr<ui::TextField> endTime_;
    std::array<std::shared_ptr<ui::TextField>, 2> rowFields_;
    std::shared_ptr<PlaceholderTextView> describeText_;

  public:
    ~KQResumeEntryForm() override;
};
