/*
 * Creates the content view and label in the constructor but joins them to the view tree on first
 * access or layout, once a shared pointer owns the view.
 */
#include "platform/ui/TableViewHeaderFooterView.h"

#include "platform/ui/Label.h"

namespace ui {

TableViewHeaderFooterView::TableViewHeaderFooterView(std::string reuseIdentifier)
    : reuseIdentifier_(std::move(reuseIdentifier)) {
    contentView_ = std::make_shared<View>();
    textLabel_ = std::make_shared<Label>();
    textLabel_->setFont(Font::systemFont(14));
    textLabel_->setTextColor(Color::rgb255(109, 109, 114));
}

void TableViewHeaderFooterView::install() const {
    // An expired weak pointer means no owner yet; installed_ stays false, so a later call tries
    // again.
    if (installed_ || weak_from_this().expired()) return;
    installed_ = true;
    auto* self = const_cast<TableViewHeaderFooterView*>(this);
    self->addSubview(contentView_);
    contentView_->addSubview(textLabel_);
}

std::shared_ptr<View> TableViewHeaderFooterView::contentView() const {
    install();
    return contentView_;
}

std::shared_ptr<Label> TableViewHeaderFooterView::textLabel() const {
    install();
    return textLabel_;
}

void TableViewHeaderFooterView::layoutSubviews() {
    install();
    const Rect b = bounds();
    contentView_->setFrame(b);
    // A width of 320 gives a 290 label; below 30 the width stops at 0.
    textLabel_->setFrame(Rect::make(15, 0, std::max(0.0, b.width() - 30), b.height()));
}

}  // namespace ui
