#pragma once

#include <memory>

#include "Classes/Kit/models/KQInterviewInfoModel.h"
#include "platform/ui/StackConstraints.h"

namespace ui {
class Label;
}  // namespace ui

// The interview arranged with a candidate on the company's resume page (the nib
// "KQInterviewInfoView"): contact, time, telephone and address, each as plain text. The block
// ends 12 points below its main view, which grows with a long address.
class KQInterviewInfoView : public ui::StackedView {
  public:
    using ui::StackedView::StackedView;
    static constexpr const char* kNibName = "KQInterviewInfoView";
    static constexpr double kBottomGap = 12;
    static std::shared_ptr<KQInterviewInfoView> loadFromNib();
    std::string className() const override { return "KQInterviewInfoView"; }

    void setModel(std::shared_ptr<KQInterviewInfoModel> model);
    [[nodiscard]] const std::shared_ptr<KQInterviewInfoModel>& model() const { return model_; }

    [[nodiscard]] std::shared_ptr<ui::Label> linkman() const { return linkman_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> interviewTime() const { return interviewTime_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> telephone() const { return telephone_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> interviewAddress() const { return interviewAddress_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::StackedView> mainView() const { return mainView_.lock(); }

  private:
    static std::shared_ptr<ui::View> fromNib();

    std::shared_ptr<KQInterviewInfoModel> model_;
    std::weak_ptr<ui::Label> linkman_, interviewTime_, telephone_, interviewAddress_;
    std::weak_ptr<ui::StackedView> mainView_;
};
