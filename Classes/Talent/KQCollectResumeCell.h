#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

struct KQReceiveResumeModel;

namespace ui {
class Label;
class TableView;
}  // namespace ui

// A collected resume: the name with the working years in brackets, sex and education, the day
// it was collected, the expected pay and the wanted position.
class KQCollectResumeCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "KQCollectResumeCell";
    static constexpr double kRowHeight = 80;

    explicit KQCollectResumeCell(std::string reuseIdentifier = kReuseIdentifier);
    static std::shared_ptr<KQCollectResumeCell> make(std::string reuseIdentifier = kReuseIdentifier);
    std::string className() const override { return "KQCollectResumeCell"; }

    // Shows every field of the record, each time (a reused cell showed another one).
    void setModel(std::shared_ptr<KQReceiveResumeModel> model);
    [[nodiscard]] const std::shared_ptr<KQReceiveResumeModel>& model() const { return model_; }

    [[nodiscard]] std::shared_ptr<ui::Label> name() const { return name_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> experience() const { return experience_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> genderEdu() const { return genderEdu_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> time() const { return time_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> expectSalary() const { return expectSalary_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> positionName() const { return positionName_.lock(); }

    void layoutSubviews() override;

  private:
    std::shared_ptr<KQReceiveResumeModel> model_;
    std::weak_ptr<ui::Label> name_;
    std::weak_ptr<ui::Label> experience_;
    std::weak_ptr<ui::Label> genderEdu_;
    std::weak_ptr<ui::Label> time_;
    std::weak_ptr<ui::Label> expectSalary_;
    std::weak_ptr<ui::Label> positionName_;
};
