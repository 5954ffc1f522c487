/*
 * Builds a small busy panel in code, registers it as a nib and animates its spinner. The builder
 * wires the image view and label into the panel's weak fields; waking then fills and starts the
 * spinner, and later text changes go to the label.
 */
#include "Classes/Kit/widgets/LoadingView.h"

#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

constexpr double kWidth = 120;
constexpr double kHeight = 100;
constexpr double kSpinnerSide = 40;

std::shared_ptr<ui::View> buildLoadingNib() {
    auto view = std::make_shared<LoadingView>(ui::Rect::make(0, 0, kWidth, kHeight));
    view->setBackgroundColor(ui::Color::white(0, 0.75));
    view->layer().cornerRadius = 8;

    // Centred: (120 - 40) / 2 puts the spinner at x 40. It ends at y 56, and the label runs from
    // 64 to 88 in the 100 high panel.
    auto spinner = std::make_shared<ui::ImageView>(
        ui::Rect::make((kWidth - kSpinnerSide) / 2, 16, kSpinnerSide, kSpinnerSide));
    spinner->setContentMode(ui::ContentMode::ScaleAspectFit);
    view->addSubview(spinner);

    auto text = std::make_shared<ui::Label>(ui::Rect::make(6, 16 + kSpinnerSide + 8, kWidth - 12, 24));
    text->setFont(ui::Font::systemFont(14));
    text->setTextColor(ui::Color::white(1));
    text->setTextAlignment(ui::TextAlignment::Center);
    view->addSubview(text);

    // The fields are weak, so the subviews added above are what keeps both views alive.
    view->imageView = spinner;
    view->label = text;
    return view;
}

}  // namespace

LoadingView::LoadingView(ui::Rect frame) : ui::View(frame) {}

void LoadingView::registerNib() {
    if (!ui::Nib::isRegistered(kNibName)) ui::Nib::registerNib(kNibName, buildLoadingNib);
}

void LoadingView::setText(const std::string& text) {
    text_ = text;
    if (auto l = label.lock()) l->setText(text);
}

void LoadingView::awakeFromNib() {
    auto spinner = imageView.lock();
    if (!spinner) return;
    // Cleared first so that waking twice does not double the frames. An image that fails to load
    // is skipped.
    spinner->animationImages.clear();
    for (const char* name : {"loading_gif_01", "loading_gif_02"}) {
        if (auto image = ui::Image::named(name)) spinner->animationImages.push_back(image);
    }
    spinner->animationDuration = kSpinnerCycle;
    spinner->startAnimating();
}
