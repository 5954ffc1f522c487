/*
 * Shows a stored evaluation for reading only, as stars above a wrapping text, and converts between
 * the backend's score and the stars. loadFromNib registers fromNib on first use and builds the
 * view through it; setModel then fills it. The conversions are static, so the editing overlay
 * sends its score by the same scale.
 */
#include "Classes/Talent/KQInterviewEvaluation.h"

#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/widgets/RatingBar.h"
#include "platform/base/Text.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

constexpr double kEvaluationBlockInset = 15;
constexpr double kEvaluationStarsHeight = 30;

}  // namespace

std::shared_ptr<KQInterviewEvaluation> KQInterviewEvaluation::loadFromNib() {
    if (!ui::Nib::isRegistered(kNibName)) ui::Nib::registerNib(kNibName, &KQInterviewEvaluation::fromNib);
    return std::dynamic_pointer_cast<KQInterviewEvaluation>(ui::Nib::loadNibNamed(kNibName));
}

float KQInterviewEvaluation::starsForScore(const std::string& score) {
    // A score counts half stars: "7" shows three and a half.
    return static_cast<float>(base::text::intValue(score)) * 0.5f;
}

std::string KQInterviewEvaluation::scoreForStars(float rating) {
    // Rounds to a whole number: 3.5 stars give "7", and 3.3 give 6.6 and so "7" as well.
    return base::text::format("%.0f", static_cast<double>(rating) * 2);
}

std::shared_ptr<ui::View> KQInterviewEvaluation::fromNib() {
    const double width = ui::Screen::main().bounds().width();
    // The height of 100 is only a start; the pins below tie the real one to the text.
    auto view = std::make_shared<KQInterviewEvaluation>(ui::Rect::make(0, 0, width, 100));
    view->setAccessibilityLabel("interviewEvaluation");
    view->setBackgroundColor(ui::Color::white());
    auto bar =
        std::make_shared<RatingBar>(ui::Rect::make(kEvaluationBlockInset, 12, 150, kEvaluationStarsHeight));
    bar->setAccessibilityLabel("ratingBar");
    view->addSubview(bar);
    view->stack.pinTop(bar, nullptr, 12);
    // The right inset is what remains beside a bar of 150: at a width of 375 it is 210.
    view->stack.pinSides(bar, kEvaluationBlockInset, width - kEvaluationBlockInset - 150);
    view->stack.fixedHeight(bar, kEvaluationStarsHeight);
    auto text = KQFormControls::label(*view, "textLabel", ui::Rect::make(0, 0, width, 20), 14,
                                      ui::Color::rgb255(102, 102, 102));
    // Zero means no limit on lines, so a long evaluation wraps instead of being cut.
    text->setNumberOfLines(0);
    // Bar, text and bottom edge form one unbroken chain from top to bottom, which lets the text's
    // height decide the block's. Dropping a link would leave the height open.
    view->stack.pinTop(text, bar, 10);
    view->stack.pinSides(text, kEvaluationBlockInset, kEvaluationBlockInset);
    view->stack.pinBottom(text, kBottomGap);
    view->ratingBar_ = bar;
    view->textLabel_ = text;
    return view;
}

void KQInterviewEvaluation::setModel(std::shared_ptr<KQInterviewInfoModel> model) {
    model_ = std::move(model);
    // A null record is kept, but the stars and text of the previous one stay.
    if (!model_) return;
    auto bar = ratingBar();
    // No delegate is given, and the bar is made an indicator, since the rating is only displayed
    // here.
    bar->setImageDeselected("star_deselected", std::string("star_halfselected"), "star_fullselected", {});
    bar->setIsIndicator(true);
    bar->displayRating(starsForScore(model_->EnterpriseScore.value_or("")));
    textLabel()->setText(model_->EnterprisesEvaluation.value_or(""));
    // Comes after the text is set, because a new text can change the block's height and the views
    // above must then be laid out again too.
    ui::setNeedsLayoutUpwards(this);
}
