#pragma once

#include <memory>

struct KQSearchPositonModel;

namespace ui {
class TableView;
class TableViewCell;
}  // namespace ui

// A history row of the search forms shows one stored search. The row is the resume search's
// cell, which the forms of both roles use; screens of other subsystems reach it by its nib's name
// and fill it through this interface.
class KQShowsSearchCriteria {
  public:
    virtual ~KQShowsSearchCriteria() = default;
    virtual void setModel(std::shared_ptr<KQSearchPositonModel> model) = 0;
};

namespace KQSearchHistoryCell {

// The nib the cell's subsystem registers, and the reuse identifier of the forms' history rows.
inline constexpr const char* kNibName = "KQSearchResumeCell";
inline constexpr const char* kReuseIdentifier = "SearchResumeCell";

// Registers the nib's cell with the table under kReuseIdentifier, as the forms' layouts do. Does
// nothing while no subsystem has registered the nib.
void registerWithTable(ui::TableView& table);

// A history row filled with the stored search: a reused or new cell of the nib, or nullptr while
// no subsystem has registered the nib (the caller then shows a plain row).
std::shared_ptr<ui::TableViewCell> cellWithTableView(ui::TableView& table,
                                                     std::shared_ptr<KQSearchPositonModel> model);

}  // namespace KQSearchHistoryCell
