#pragma once

#include <memory>
#include <string>

#include "Classes/Community/KQRemindFansModel.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class TableView;
}  // namespace ui

// A friend of the mention chooser: portrait, name and signature, checked while chosen.
class KQChooseRemindCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "remindCell";
    static constexpr double kRowHeight = 60;
    // The portrait, a circle beside the texts, 6 points short of the row above and below.
    static constexpr double kPortraitSide = kRowHeight - 12;

    KQChooseRemindCell();
    std::string className() const override { return "KQChooseRemindCell"; }

    // A free cell of the table, or a new one.
    static std::shared_ptr<KQChooseRemindCell> cellWithTableView(ui::TableView& table);

    void setModel(const KQRemindFansModel& model);
    [[nodiscard]] const KQRemindFansModel& model() const { return model_; }

    void layoutSubviews() override;

  private:
    KQRemindFansModel model_;
};
