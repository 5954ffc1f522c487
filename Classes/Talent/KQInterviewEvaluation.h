#pragma once

#include <memory>
#include <string>

#include "Classes/Kit/models/KQInterviewInfoModel.h"
#include "platform/ui/StackConstraints.h"

class RatingBar;
namespace ui {
class Label;
}  // namespace ui

// The company's evaluation of an interviewee on the resume page (the nib
// "KQInterviewEvaluation"): read-only stars (the score out of ten, two points a star) over the
// written evaluation; the block ends 26 points below the text.
class KQInterviewEvaluation : public ui::StackedView {
  public:
    using ui::StackedView::StackedView;
    static constexpr const char* kNibName = "KQInterviewEvaluation";
    static constexpr double kBottomGap = 26;
    static std::shared_ptr<KQInterviewEvaluation> loadFromNib();
    std::string className() const override { return "KQInterviewEvaluation"; }

    void setModel(std::shared_ptr<KQInterviewInfoModel> model);
    [[nodiscard]] const std::shared_ptr<KQInterviewInfoModel>& model() const { return model_; }

    // Stars for a score text: its whole number halved; empty or unreadable shows none.
    [[nodiscard]] static float starsForScore(const std::string& score);
    // The score for stars: twice the rating, "%.0f".
    [[nodiscard]] static std::string scoreForStars(float rating);

    [[nodiscard]] std::shared_ptr<ui::Label> textLabel() const { return textLabel_.lock(); }
    [[nodiscard]] std::shared_ptr<RatingBar> ratingBar() const { return ratingBar_.lock(); }

  private:
    static std::shared_ptr<ui::View> fromNib();

    std::shared_ptr<KQInterviewInfoModel> model_;
    std::weak_ptr<ui::Label> textLabel_;
    std::weak_ptr<RatingBar> ratingBar_;
};
