#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

class PlaceholderTextView;
class RatingBar;
struct KQInterviewDetailsModel;
struct KQResumeStateCellModel;

namespace ui {
class Button;
}

// The seeker's evaluation of an interview: five stars in half steps (the score out of 10 is
// twice the stars) and a text, sent once. An interview evaluated before shows its score and
// text read only. As high as its content down to the bottom of its button (layoutForWidth).
class KQInterviewDetailsEvaluationView : public ui::View {
  public:
    static constexpr const char* kEmptyText = "请填写评价内容";

    static std::shared_ptr<KQInterviewDetailsEvaluationView> make();
    std::string className() const override { return "KQInterviewDetailsEvaluationView"; }

    // The row record first, then the details record; the latter fills the stars and the text.
    void setRsmodel(std::shared_ptr<KQResumeStateCellModel> rsmodel) { rsmodel_ = std::move(rsmodel); }
    void setModel(std::shared_ptr<KQInterviewDetailsModel> model);
    // Stars and text no longer change; nothing more is sent.
    void controlsReadOnly();
    void layoutForWidth(double width);

    void submitBtnClick(ui::Button& sender);

    // The score sent for a rating: twice the stars, a whole number 0 to 10.
    [[nodiscard]] static std::string scoreText(float rating);
    // The stars shown for a score text (empty or unreadable: none).
    [[nodiscard]] static float ratingForScore(const std::string& score);

    [[nodiscard]] std::shared_ptr<RatingBar> ratingBar() const { return ratingBar_.lock(); }
    [[nodiscard]] std::shared_ptr<PlaceholderTextView> textView() const { return textView_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::View> btnView() const { return btnView_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> submitBtn() const { return submitBtn_.lock(); }

  private:
    void build();

    std::shared_ptr<KQInterviewDetailsModel> model_;
    std::shared_ptr<KQResumeStateCellModel> rsmodel_;
    std::weak_ptr<ui::View> mainView_;
    std::weak_ptr<RatingBar> ratingBar_;
    std::weak_ptr<PlaceholderTextView> textView_;
    std::weak_ptr<ui::View> btnView_;
    std::weak_ptr<ui::Button> submitBtn_;
};
