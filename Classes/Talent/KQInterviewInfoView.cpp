/*
 * Builds in code the view that the nib name stands for and fills it from an interview record.
 * loadFromNib registers the builder on the first call and returns a view with four stacked rows;
 * setModel then writes the record into them. The view tree owns the labels, and the members only
 * refer to them weakly.
 */
#include "Classes/Talent/KQInterviewInfoView.h"

#include "Classes/Kit/forms/KQFormControls.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

constexpr double kInterviewInfoInset = 15;
constexpr double kInterviewInfoCaptionWidth = 80;
constexpr double kInterviewInfoRowGap = 8;

}  // namespace

std::shared_ptr<KQInterviewInfoView> KQInterviewInfoView::loadFromNib() {
    if (!ui::Nib::isRegistered(kNibName)) ui::Nib::registerNib(kNibName, &KQInterviewInfoView::fromNib);
    return std::dynamic_pointer_cast<KQInterviewInfoView>(ui::Nib::loadNibNamed(kNibName));
}

std::shared_ptr<ui::View> KQInterviewInfoView::fromNib() {
    const double width = ui::Screen::main().bounds().width();
    auto view = std::make_shared<KQInterviewInfoView>(ui::Rect::make(0, 0, width, 140));
    view->setAccessibilityLabel("interviewInfoView");
    view->setBackgroundColor(ui::Color::white());
    auto main = std::make_shared<ui::StackedView>(ui::Rect::make(0, 0, width, 128));
    main->setAccessibilityLabel("mainView");
    view->addSubview(main);
    view->stack.pinTop(main, nullptr, 0);
    view->stack.pinSides(main, 0, 0);
    view->stack.pinBottom(main, kBottomGap);
    view->mainView_ = main;

    // Each row: its caption at the left, the value beside it, the value's lines setting the height.
    std::shared_ptr<ui::View> last;
    // Both labels hang from the previous row's value, not its caption, so a wrapped value pushes
    // the next row down. On a 375-point screen the caption runs from 15 to 95 (right margin 375 -
    // 15 - 80 = 280) and the value from 95 to 360.
    auto row = [&](const char* outlet, const char* caption) {
        auto text = KQFormControls::label(*main, outlet, ui::Rect::make(0, 0, width, 20), 14,
                                          ui::Color::rgb255(51, 51, 51));
        text->setNumberOfLines(0);
        main->stack.pinTop(text, last, last ? kInterviewInfoRowGap : 12);
        main->stack.pinSides(text, kInterviewInfoInset + kInterviewInfoCaptionWidth, kInterviewInfoInset);
        auto title = KQFormControls::label(*main, std::string(outlet) + "Caption",
                                           ui::Rect::make(0, 0, width, 20), 14, ui::Color::gray());
        title->setText(caption);
        main->stack.pinTop(title, last, last ? kInterviewInfoRowGap : 12);
        main->stack.pinSides(title, kInterviewInfoInset,
                             width - kInterviewInfoInset - kInterviewInfoCaptionWidth);
        main->stack.fixedHeight(title, 20);
        last = text;
        return text;
    };
    view->linkman_ = row("linkman", "联系人：");
    view->interviewTime_ = row("interviewTime", "面试时间：");
    view->telephone_ = row("telephone", "联系电话：");
    view->interviewAddress_ = row("interviewAddress", "面试地址：");
    main->stack.pinBottom(last, 0);
    return view;
}

// A null model is stored but leaves the old texts in place; a missing field shows as empty text.
// The view must come from loadFromNib, which creates the labels written here.
void KQInterviewInfoView::setModel(std::shared_ptr<KQInterviewInfoModel> model) {
    model_ = std::move(model);
    if (!model_) return;
    linkman()->setText(model_->InterViewContact.value_or(""));
    interviewTime()->setText(model_->InterViewTime.value_or(""));
    telephone()->setText(model_->InterViewContactPhone.value_or(""));
    interviewAddress()->setText(model_->InterViewAddress.value_or(""));
    // New text can change the block's height, so the views around it need laying out again too.
    ui::setNeedsLayoutUpwards(this);
}
