/*
 * Builds a timeline row in code: a thin vertical line with a round marker at the left, and a name
 * above a date beside it. Callers come in through loadFromNib, then setModel fills the labels and
 * asks for a new layout. The stack constraints derive the height from the wrapping name, and
 * layoutSubviews stretches the line to that height afterwards, so rows stacked without gaps show
 * one continuous line.
 */
#include "Classes/Resume/KQResumeCourseCellView.h"

#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/widgets/KQTheme.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageShapes.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

constexpr double kCourseTextLeft = 44;
constexpr double kMarker = 12;
constexpr double kMarkerLeft = 18;

}  // namespace

std::shared_ptr<KQResumeCourseCellView> KQResumeCourseCellView::loadFromNib() {
    if (!ui::Nib::isRegistered(kNibName)) ui::Nib::registerNib(kNibName, &KQResumeCourseCellView::fromNib);
    return std::dynamic_pointer_cast<KQResumeCourseCellView>(ui::Nib::loadNibNamed(kNibName));
}

std::shared_ptr<ui::View> KQResumeCourseCellView::fromNib() {
    const double width = ui::Screen::main().bounds().width();
    auto cell = std::make_shared<KQResumeCourseCellView>();
    cell->setFrame(ui::Rect::make(0, 0, width, 50));
    cell->setBackgroundColor(ui::Color::white());
    // The line is centred on the marker: 18 + 12 / 2 - 0.5 = 23.5, so its 1 point spans 23.5 to
    // 24.5 around the marker's middle at 24. It is added before the marker and therefore lies
    // behind it.
    auto line = std::make_shared<ui::View>(ui::Rect::make(kMarkerLeft + kMarker / 2 - 0.5, 0, 1, 50));
    line->setBackgroundColor(ui::Color::rgb255(221, 221, 221));
    cell->addSubview(line);
    cell->line_ = line;
    auto round = std::make_shared<ui::ImageView>(ui::Rect::make(kMarkerLeft, 12, kMarker, kMarker));
    round->setAccessibilityLabel("roundImageView");
    round->setImage(ui::circleImage(ui::Color::rgb255(204, 204, 204), kMarker));
    round->setHighlightedImage(ui::circleImage(KQThemeColor(), kMarker));
    cell->addSubview(round);
    cell->roundImageView_ = round;
    auto text = KQFormControls::label(*cell, "textLabel",
                                      ui::Rect::make(kCourseTextLeft, 8, width - kCourseTextLeft - 15, 20),
                                      14, ui::Color::rgb255(51, 51, 51));
    text->setNumberOfLines(0);
    cell->textLabel_ = text;
    auto time = KQFormControls::label(*cell, "timeLabel",
                                      ui::Rect::make(kCourseTextLeft, 32, width - kCourseTextLeft - 15, 16),
                                      12, ui::Color::rgb255(153, 153, 153));
    cell->timeLabel_ = time;
    // These pins replace the frames above: a name 20 points high gives 8 + 20 + 4 + 16 + 8 = 56,
    // and a wrapped name makes the row taller.
    cell->stack.pinTop(text, nullptr, 8);
    cell->stack.pinSides(text, kCourseTextLeft, 15);
    cell->stack.pinTop(time, text, 4);
    cell->stack.pinSides(time, kCourseTextLeft, 15);
    cell->stack.fixedHeight(time, 16);
    cell->stack.pinBottom(time, 8);
    return cell;
}

// A null model is stored but leaves the old content showing. An absent name or date is shown as
// empty text.
void KQResumeCourseCellView::setModel(std::shared_ptr<ResumeCourseModel> model) {
    model_ = std::move(model);
    if (!model_) return;
    if (auto round = roundImageView()) round->setHighlighted(model_->roundImageHighlighted);
    if (auto text = textLabel()) text->setText(model_->OperationName.value_or(""));
    if (auto time = timeLabel()) time->setText(model_->OperationDate.value_or(""));
    setNeedsLayout();
}

// The line is not in the stack, so its height is copied from the bounds once the base class has
// laid out.
void KQResumeCourseCellView::layoutSubviews() {
    StackedView::layoutSubviews();
    if (auto line = line_.lock()) {
        ui::Rect frame = line->frame();
        frame.size.height = bounds().height();
        line->setFrame(frame);
    }
}
