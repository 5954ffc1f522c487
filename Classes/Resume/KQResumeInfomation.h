#pragma once

#include <memory>

#include "Classes/Kit/models/KQReceiveResumeModel.h"
#include "platform/ui/View.h"

namespace ui {
class Label;
}  // namespace ui

// The job intention of a shown resume (the nib "KQResumeInfomation", 169 points high): work
// type, area, position, expected salary (the stored text) and arrival time, each under its
// caption.
class KQResumeInfomation : public ui::View {
  public:
    static constexpr const char* kNibName = "KQResumeInfomation";
    static constexpr double kHeight = 169;
    static std::shared_ptr<KQResumeInfomation> loadFromNib();
    std::string className() const override { return "KQResumeInfomation"; }

    void setModel(std::shared_ptr<KQReceiveResumeModel> model);
    [[nodiscard]] const std::shared_ptr<KQReceiveResumeModel>& model() const { return model_; }

    [[nodiscard]] std::shared_ptr<ui::Label> workType() const { return workType_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> intentionArea() const { return intentionArea_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> intentionPost() const { return intentionPost_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> ExpectSalary() const { return ExpectSalary_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> postTime() const { return postTime_.lock(); }

  private:
    static std::shared_ptr<ui::View> fromNib();

    std::shared_ptr<KQReceiveResumeModel> model_;
    std::weak_ptr<ui::Label> workType_, intentionArea_, intentionPost_, ExpectSalary_, postTime_;
};
