/*
 * Shows a picture, a title and a search key in one row and turns a tap into a delegate call. setup
 * runs once, from the constructor, and measures the title's size; layoutSubviews places both
 * labels from that stored size each time the frame is set. The key's label is held weakly, so each
 * use locks it first.
 */
#include "im/kit/services/VXSearchItemView.h"

#include <algorithm>

#include "im/kit/core/VXKitUtility.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextLayout.h"

VXSearchItemView::VXSearchItemView(ui::Rect frame) : ui::View(frame) {
    setup();
}

std::shared_ptr<const ui::Image> VXSearchItemView::imageNamed(const std::string& name) {
    return VXKitImage(name);
}

void VXSearchItemView::setup() {
    setBackgroundColor(ui::Color::white());
    imageView_ = std::make_shared<ui::ImageView>(ui::Rect::make(8, 10, 40, 40));
    imageView_->setImage(imageNamed("default_portrait"));
    addSubview(imageView_);

    // Sized as the strings table's search word, as the row has always been.
    titleSize_ = ui::boundingSize(VXKitLocalizedString("Search"), ui::Font::subheadline(), {115, 2000},
                                  ui::StringDrawingUsesLineFragmentOrigin | ui::StringDrawingUsesFontLeading |
                                      ui::StringDrawingTruncatesLastVisibleLine);
    titleLabel_ = std::make_shared<ui::Label>();
    titleLabel_->setText(kTitle);
    titleLabel_->setFont(ui::Font::subheadline());
    titleLabel_->setTextAlignment(ui::TextAlignment::Left);
    titleLabel_->setNumberOfLines(1);
    addSubview(titleLabel_);

    // Held by this local until it is a subview; the member set below only watches it.
    auto key = std::make_shared<ui::Label>();
    key->setFont(ui::Font::subheadline());
    key->setTextAlignment(ui::TextAlignment::Left);
    key->setNumberOfLines(1);
    key->setTextColor(keyColor());
    key->setAccessibilityLabel("searchKey");
    addSubview(key);
    keyLabel_ = key;

    // The row is taken from the recognizer instead of being captured, so the action holds no
    // pointer to it.
    addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([](ui::GestureRecognizer& recognizer) {
        if (recognizer.state() != ui::GestureStateRecognized) return;
        if (auto row = std::dynamic_pointer_cast<VXSearchItemView>(recognizer.view())) row->onTaped();
    }));
    layoutSubviews();
}

void VXSearchItemView::setFrame(const ui::Rect& frame) {
    ui::View::setFrame(frame);
    // layoutSubviews uses titleLabel_ without a check, so a frame set before the title exists is
    // only stored.
    if (titleLabel_) layoutSubviews();
}

void VXSearchItemView::layoutSubviews() {
    ui::View::layoutSubviews();
    // 30 is the portrait's middle (10 + 40 / 2), so a title 20 high starts at y = 20.
    titleLabel_->setFrame(
        ui::Rect::make(60, 30 - titleSize_.height / 2, titleSize_.width, titleSize_.height));
    if (auto key = keyLabel_.lock()) {
        // With a title 40 wide, x is 105 and a 320-wide row leaves the key 207; a row too narrow
        // gives 0, not a negative width.
        const double x = titleLabel_->frame().maxX() + 5;
        key->setFrame(ui::Rect::make(x, titleLabel_->frame().y(), std::max(0.0, bounds().width() - 8 - x),
                                     titleSize_.height));
    }
}

void VXSearchItemView::setKeyContent(const std::string& key) {
    if (auto label = keyLabel_.lock()) label->setText(key);
}

void VXSearchItemView::onTaped() {
    if (auto delegate = delegate_.lock()) delegate->onSearchItemTapped();
}
