/*
 * Draws a hint over an empty text view and asks for a redraw whenever something it depends on
 * changes. Edits arrive through the notification, while the setters ask for themselves; both go
 * through the counting setNeedsDisplay.
 */
#include "Classes/Kit/forms/PlaceholderTextView.h"

#include "platform/base/NotificationCenter.h"
#include "platform/ui/Canvas.h"

PlaceholderTextView::PlaceholderTextView(ui::Rect frame) : TextView(frame) {
    base::NotificationCenter::defaultCenter().addObserver(
        this, ui::kTextViewTextDidChangeNotification,
        [this](const base::Notification&) { setNeedsDisplay(); }, static_cast<const ui::TextView*>(this));
}

PlaceholderTextView::~PlaceholderTextView() {
    // The observer's callback captures this, so it must be gone before the view is.
    base::NotificationCenter::defaultCenter().removeObserver(this);
}

void PlaceholderTextView::setNeedsDisplay() {
    ++redrawRequests_;
    View::setNeedsDisplay();
}

void PlaceholderTextView::setPlaceholder(const std::string& placeholder) {
    placeholder_ = placeholder;
    setNeedsDisplay();
}

void PlaceholderTextView::setPlaceholderColor(const std::optional<ui::Color>& color) {
    placeholderColor_ = color;
    setNeedsDisplay();
}

void PlaceholderTextView::setText(const std::string& text) {
    TextView::setText(text);
    setNeedsDisplay();
}

void PlaceholderTextView::setFont(const ui::Font& newFont) {
    font = newFont;
    setNeedsDisplay();
}

void PlaceholderTextView::draw(ui::Canvas& canvas, const ui::Rect& rect) const {
    TextView::draw(canvas, rect);
    if (!showsPlaceholder() || placeholder_.empty()) return;
    // Where the first line of typed text would start.
    const ui::Rect area = ui::Rect::make(5, 8, rect.width() - 10, rect.height() - 16);
    // The area keeps 5 points free left and right and 8 above and below: a 200 by 100 rect leaves
    // 190 by 84.
    canvas.drawText(placeholder_, area, font, placeholderColor_.value_or(ui::Color::gray()),
                    ui::TextAlignment::Left, ui::LineBreakMode::WordWrap, 0, false);
}
