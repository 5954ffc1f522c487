#pragma once

#include <memory>
#include <string>

#include "Classes/Kit/lists/KQSearchHistoryCell.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class Label;
class TableView;
}  // namespace ui

// A history row of the search forms: the stored search in one line and its count of hits below.
// The forms' layouts reuse it as "SearchResumeCell" (its nib, KQSearchHistoryCell::kNibName).
class KQSearchResumeCell : public ui::TableViewCell, public KQShowsSearchCriteria {
  public:
    // The identifier of a cell made when the table has none to reuse.
    static constexpr const char* kOwnReuseIdentifier = "KQSearchResumeCell";
    static constexpr double kRowHeight = 54;

    // Makes the nib known (repeating is harmless).
    static void registerNib();
    // A "SearchResumeCell" of the table, else a new value-1 style cell.
    static std::shared_ptr<KQSearchResumeCell> cellWithTableView(ui::TableView& table);
    static std::shared_ptr<KQSearchResumeCell> make(ui::TableViewCellStyle style,
                                                    std::string reuseIdentifier);

    // "\"keyWord\"+area+publicTime+jobType" without blanks; an absent field adds nothing.
    [[nodiscard]] static std::string historyText(const KQSearchPositonModel& model);

    KQSearchResumeCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    std::string className() const override { return "KQSearchResumeCell"; }

    void setModel(std::shared_ptr<KQSearchPositonModel> model) override;
    [[nodiscard]] const std::shared_ptr<KQSearchPositonModel>& model() const { return model_; }
    [[nodiscard]] std::shared_ptr<ui::Label> history() const { return history_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> positionNum() const { return positionNum_.lock(); }

    void layoutSubviews() override;

  private:
    std::shared_ptr<KQSearchPositonModel> model_;
    std::weak_ptr<ui::Label> history_;
    std::weak_ptr<ui::Label> positionNum_;
};
