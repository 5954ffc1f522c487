/*
 * Declares the table cell for one work experience, with its reuse identifier and fixed row height.
 * The list hands it a record through setModel(), and the labels are open for reading.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

struct KQWorkExperienceModel;
namespace ui {
class Label;
}

// A row of the work-experience list: the months "start-end", "company-position" and
// "工作内容：" with the duties.
class KQWorkExperienceCellTableViewCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "KQWorkExperienceCell";
    // Has to hold the three label heights set in layoutSubviews(), 20 + 22 + 20 = 62, which leaves
    // 28 for margins and gaps.
    static constexpr double kRowHeight = 90;

    KQWorkExperienceCellTableViewCell();
    std::string className() const override { return "KQWorkExperienceCellTableViewCell"; }

    void setModel(std::shared_ptr<KQWorkExperienceModel> model);
    [[nodiscard]] std::shared_ptr<KQWorkExperienceModel> model() const { return model_; }

    std::shared_ptr<ui::Label> startStopTime() const { return startStopTime_; }
    std::shared_ptr<ui::Label> companyPosition() const { return companyPosition_; }
    std::shared_ptr<ui::Label> workContent() const { return workContent_; }

    void layoutSubviews() override;

  private:
    // Shared with the caller, not copied: a later change to the record shows only after another
    // setModel().
    std::shared_ptr<KQWorkExperienceModel> model_;
    std::shared_ptr<ui::Label> startStopTime_;
    std::shared_ptr<ui::Label> companyPosition_;
    std::shared_ptr<ui::Label> workContent_;
};
