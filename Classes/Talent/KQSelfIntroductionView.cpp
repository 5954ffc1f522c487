#include "Classes/Talent/KQSelfIntroductionView.h"

#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/widgets/KQDashedLine.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

constexpr double kIntroductionInset = 15;

}  // namespace

void KQSelfIntroductionView::registerNib() {
    if (!ui::Nib::isRegistered(kNibName)) ui::Nib::registerNib(kNibName, &KQSelfIntroductionView::fromNib);
}

std::shared_ptr<KQSelfIntroductionView> KQSelfIntroductionView::loadFromNib() {
    registerNib();
    return std::dynamic_pointer_cast<KQSelfIntroductionView>(ui::Nib::loadNibNamed(kNibName));
}

std::shared_ptr<ui::View> KQSelfIntroductionView::fromNib() {
    const double width = ui::Screen::main().bounds().width();
    auto view = std::make_shared<KQSelfIntroductionView>();
    view->setFrame(ui::Rect::make(0, 0, width, 60));
    view->setBackgroundColor(ui::Color::white());
    auto text = KQFormControls::label(
        *view, "selfIntroduction", ui::Rect::make(kIntroductionInset, 0, width - 2 * kIntroductionInset, 20),
        14, ui::Color::rgb255(102, 102, 102));
    text->setNumberOfLines(0);
    view->stack.pinTop(text, nullptr, 12);
    view->stack.pinSides(text, kIntroductionInset, kIntroductionInset);
    auto line = KQDashedLine(*view, ui::Rect::make(kIntroductionInset, 0, width - 2 * kIntroductionInset, 1));
    view->stack.pinTop(line, text, 12);
    view->stack.pinSides(line, kIntroductionInset, kIntroductionInset);
    view->stack.fixedHeight(line, 1);
    view->stack.pinBottom(line, 0);
    view->selfIntroduction_ = text;
    view->xuxian_ = line;
    return view;
}

void KQSelfIntroductionView::setModel(std::shared_ptr<KQReceiveResumeModel> model) {
    model_ = std::move(model);
    if (!model_) return;
    if (auto text = selfIntroduction()) text->setText(model_->SelfIntroduction.value_or(""));
    ui::setNeedsLayoutUpwards(this);
}
