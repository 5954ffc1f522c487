/*
 * Declares a table cell that keeps a shared education entry and the labels showing it. The label
 * getters are valid from construction on, while their texts come with setModel.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

struct KQEduModel;
namespace ui {
class Label;
}

// A row of the education list: the months "start-end", the school, the major and
// "专业描述：" with the description.
class KQEduTableViewCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "KQEduTableViewCell";
    // The education list takes its row height from here, so it has to grow with the label heights
    // set in layoutSubviews.
    static constexpr double kRowHeight = 110;

    KQEduTableViewCell();
    std::string className() const override { return "KQEduTableViewCell"; }

    void setModel(std::shared_ptr<KQEduModel> model);
    [[nodiscard]] std::shared_ptr<KQEduModel> model() const { return model_; }

    std::shared_ptr<ui::Label> startStopTime() const { return startStopTime_; }
    std::shared_ptr<ui::Label> schoolName() const { return schoolName_; }
    std::shared_ptr<ui::Label> specialty() const { return specialty_; }
    std::shared_ptr<ui::Label> specialtyDesc() const { return specialtyDesc_; }

    void layoutSubviews() override;

  private:
    std::shared_ptr<KQEduModel> model_;
    // Shared with the content view, so the labels can be used without checking whether they still
    // exist.
    std::shared_ptr<ui::Label> startStopTime_;
    std::shared_ptr<ui::Label> schoolName_;
    std::shared_ptr<ui::Label> specialty_;
    std::shared_ptr<ui::Label> specialtyDesc_;
};
