/*
 * Shows short texts as ticked tags in a three-column grid. setArrs() creates a button for each
 * text and requests layout; layoutSubviews() then gives the buttons their frames, so they follow
 * later changes of width. The buttons serve only as a ready pairing of image and title.
 */
#include "Classes/Jobs/KQFuliView.h"

#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

namespace {

constexpr double kLeft = 15;
constexpr double kRight = 16;
constexpr double kWelfareGap = 8;

}  // namespace

KQFuliView::KQFuliView() {
    setBackgroundColor(ui::Color::white());
}

void KQFuliView::setArrs(std::vector<std::string> arrs) {
    arrs_ = std::move(arrs);
    const auto tick = ui::Image::named("fuli_yes");
    // Tags are added to those already there, not exchanged for them, which is why the texts are to
    // be set once.
    for (const auto& text : arrs_) {
        auto tag = ui::Button::make(ui::ButtonType::Custom);
        tag->setUserInteractionEnabled(false);
        tag->setContentMode(ui::ContentMode::Left);
        tag->contentHorizontalAlignment = ui::ControlContentHorizontalAlignment::Left;
        tag->setImage(tick, ui::ControlStateNormal);
        tag->setTitle(text);
        tag->setBackgroundColor(ui::Color::clear());
        tag->titleLabel()->setFont(ui::Font::systemFont(13));
        tag->setTitleColor(ui::Color::rgb255(107, 107, 107));
        // Moves the title off the tick without taking its room.
        tag->titleEdgeInsets = ui::EdgeInsets{0, 5, 0, -5};
        addSubview(tag);
        btnArr_.push_back(tag);
    }
    // The new tags have no frame until this layout runs.
    setNeedsLayout();
}

void KQFuliView::layoutSubviews() {
    ui::View::layoutSubviews();
    if (btnArr_.empty()) return;
    const double column = (bounds().width() - kRight - kLeft - kWelfareGap) / 3;
    // Fills row by row: tag 4 goes to column 4 % 3 = 1 and row 4 / 3 = 1, 25 points down.
    for (size_t i = 0; i < btnArr_.size(); ++i) {
        btnArr_[i]->setFrame(ui::Rect::make((column + kWelfareGap) * static_cast<double>(i % 3) + kLeft,
                                            static_cast<double>(i / 3) * kRowHeight, column, kRowHeight));
    }
}
