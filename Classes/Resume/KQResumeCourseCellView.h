#pragma once

#include <memory>

#include "Classes/Resume/ResumeCourseModel.h"
#include "platform/ui/StackConstraints.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// One step of an application's course (the nib "KQResumeCourseCellView"): the timeline marker,
// the step's name and its date. The row ends 8 points below the date, which gives its height.
class KQResumeCourseCellView : public ui::StackedView {
  public:
    static constexpr const char* kNibName = "KQResumeCourseCellView";
    // Registers the nib (repeating is harmless) and loads it.
    static std::shared_ptr<KQResumeCourseCellView> loadFromNib();
    std::string className() const override { return "KQResumeCourseCellView"; }

    // Shows the step: the marker highlighted exactly when roundImageHighlighted holds.
    void setModel(std::shared_ptr<ResumeCourseModel> model);
    [[nodiscard]] const std::shared_ptr<ResumeCourseModel>& model() const { return model_; }

    [[nodiscard]] std::shared_ptr<ui::ImageView> roundImageView() const { return roundImageView_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> textLabel() const { return textLabel_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> timeLabel() const { return timeLabel_.lock(); }

    void layoutSubviews() override;

  private:
    static std::shared_ptr<ui::View> fromNib();

    std::shared_ptr<ResumeCourseModel> model_;
    std::weak_ptr<ui::ImageView> roundImageView_;
    std::weak_ptr<ui::Label> textLabel_;
    std::weak_ptr<ui::Label> timeLabel_;
    std::weak_ptr<ui::View> line_;
};
