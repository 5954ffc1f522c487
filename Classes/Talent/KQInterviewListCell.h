#pragma once

#include <memory>
#include <string>

#include "Classes/Talent/KQCommonResumeManageCell.h"

// A candidate invited for the selected day of the company's interview list: the row of the
// received-resume lists without photo, dot or state, its time being the interview's "HH:mm".
class KQInterviewListCell : public KQCommonResumeManageCell {
  public:
    static constexpr const char* kReuseIdentifier = "KQInterviewListCell";

    explicit KQInterviewListCell(std::string reuseIdentifier = kReuseIdentifier);
    static std::shared_ptr<KQInterviewListCell> make(std::string reuseIdentifier = kReuseIdentifier);
    // Registers the cell's nib with the table under its reuse identifier.
    static void registerWithTable(ui::TableView& table);
    std::string className() const override { return "KQInterviewListCell"; }

  protected:
    [[nodiscard]] std::string timeTextOf(const KQCommonResumeManageCellModel& record) const override;
};
