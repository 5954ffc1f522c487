#pragma once

#include <functional>
#include <memory>

#include "Classes/Kit/models/KQReceiveResumeModel.h"
#include "Classes/Kit/widgets/KQKeyboardLift.h"
#include "Classes/Kit/widgets/RatingBar.h"
#include "platform/ui/View.h"

class PlaceholderTextView;
namespace ui {
class Button;
}  // namespace ui

// The overlay in which a company scores an interviewee and writes its evaluation (the nib
// "KQEditInterviewEvaluationView"), laid over its host screen. It opens at two and a half stars;
// the score sent is twice the stars. While the stars change the host's swipe-back stays off, so
// that a drag across them cannot pop the page; closing turns it on again. A keyboard coming up
// lifts the panel until its buttons clear it (KQKeyboardLift, never past the overlay's top), so
// that the evaluation can be sent while typing; the keyboard leaving puts it back.
class KQEditInterviewEvaluationView : public ui::View, public RatingBarDelegate {
  public:
    using ui::View::View;
    static constexpr const char* kNibName = "KQEditInterviewEvaluationView";
    static constexpr const char* kEmptyText = "请填写评价内容";
    static constexpr float kStartingStars = 2.5f;
    static std::shared_ptr<KQEditInterviewEvaluationView> loadFromNib();
    std::string className() const override { return "KQEditInterviewEvaluationView"; }

    // Only keeps the candidate's record.
    void setModel(std::shared_ptr<KQReceiveResumeModel> model) { model_ = std::move(model); }
    [[nodiscard]] const std::shared_ptr<KQReceiveResumeModel>& model() const { return model_; }
    // Called with true once the evaluation is stored, before the overlay closes.
    void setOkBlock(std::function<void(bool)> block) { okBlock_ = std::move(block); }

    void ok();
    void back();
    void ratingBarRatingChanged(RatingBar& bar, float rating) override;

    [[nodiscard]] std::shared_ptr<RatingBar> ratingBar() const { return ratingBar_.lock(); }
    [[nodiscard]] std::shared_ptr<PlaceholderTextView> textView() const { return textView_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> okButton() const { return okButton_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> backButton() const { return backButton_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::View> panel() const { return panel_.lock(); }

  private:
    static std::shared_ptr<ui::View> fromNib();
    void setHostSwipeBack(bool enabled);

    std::shared_ptr<KQReceiveResumeModel> model_;
    std::function<void(bool)> okBlock_;
    std::weak_ptr<RatingBar> ratingBar_;
    std::weak_ptr<PlaceholderTextView> textView_;
    std::weak_ptr<ui::Button> okButton_, backButton_;
    std::weak_ptr<ui::View> panel_;
    KQKeyboardLift keyboardLift_;
};
