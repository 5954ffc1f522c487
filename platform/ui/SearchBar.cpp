/*
 * Wraps one text field and one cancel button in a bar and turns their events into calls on a
 * delegate and on a tied search display. Events reach the private FieldDelegate first, as text
 * field callbacks or through the two control targets, and it forwards them to the bar's private
 * handlers. Each handler holds the bar alive while it calls out. The text and placeholder live in
 * the field alone, so the accessors read straight through to it.
 */
#include "platform/ui/SearchBar.h"

#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/SearchDisplayController.h"
#include "platform/ui/TextField.h"

namespace ui {

// The field's delegate, owned by the bar: it lives exactly as long as the bar, so its pointer
// back to the bar never dangles (the field holds it weakly).
class SearchBar::FieldDelegate : public TextFieldDelegate {
  public:
    explicit FieldDelegate(SearchBar& bar) : bar_(bar) {}
    // With no delegate set, or one that has already been destroyed, editing is allowed.
    bool textFieldShouldBeginEditing(TextField&) override {
        auto delegate = bar_.delegate();
        return !delegate || delegate->searchBarShouldBeginEditing(bar_);
    }
    void textFieldDidBeginEditing(TextField&) override { bar_.fieldBeganEditing(); }
    void textFieldDidEndEditing(TextField&) override { bar_.fieldEndedEditing(); }
    bool textFieldShouldReturn(TextField&) override {
        bar_.searchKeyPressed();
        return false;
    }
    void changed() { bar_.fieldChanged(); }
    void cancelled() { bar_.cancelPressed(); }

  private:
    SearchBar& bar_;
};

SearchBar::SearchBar(Rect frame) : View(frame) {
    setBackgroundColor(Color::rgb255(201, 201, 206));
    fieldDelegate_ = std::make_shared<FieldDelegate>(*this);

    field_ = std::make_shared<TextField>();
    field_->borderStyle = TextBorderStyle::RoundedRect;
    field_->setBackgroundColor(Color::white());
    field_->font = Font::systemFont(14);
    field_->returnKeyType = ReturnKeyType::Search;
    field_->clearButtonMode = TextFieldViewMode::WhileEditing;
    field_->setAccessibilityLabel("searchField");
    field_->setDelegate(fieldDelegate_);
    // The control actions hold the helper weakly. A strong capture could keep it alive after the
    // bar, with bar_ then referring to a destroyed object; this way a late event finds nothing to
    // lock and is dropped.
    std::weak_ptr<FieldDelegate> weakDelegate = fieldDelegate_;
    field_->addTarget(this, ControlEventEditingChanged, [weakDelegate](Control&) {
        if (auto delegate = weakDelegate.lock()) delegate->changed();
    });
    addSubview(field_);

    cancel_ = Button::make(ButtonType::System);
    cancel_->setTitle(std::string("取消"));
    cancel_->setTitleColor(Color::rgb255(0, 122, 255));
    cancel_->setAccessibilityLabel("searchCancel");
    cancel_->setHidden(true);
    cancel_->addTarget(this, ControlEventTouchUpInside, [weakDelegate](Control&) {
        if (auto delegate = weakDelegate.lock()) delegate->cancelled();
    });
    addSubview(cancel_);
    // The frame went to the base constructor before the field and button existed, so they are
    // placed here for the first time.
    layoutSubviews();
}

SearchBar::~SearchBar() = default;

const std::string& SearchBar::text() const {
    return field_->text();
}

void SearchBar::setText(const std::string& text) {
    field_->setText(text);
}

const std::optional<std::string>& SearchBar::placeholder() const {
    return field_->placeholder();
}

void SearchBar::setPlaceholder(std::optional<std::string> placeholder) {
    field_->setPlaceholder(std::move(placeholder));
}

// The unnamed second parameter is ignored: the change happens at once. Layout must follow, because
// the field's width depends on showsCancelButton_.
void SearchBar::setShowsCancelButton(bool shows, bool) {
    showsCancelButton_ = shows;
    cancel_->setHidden(!shows);
    layoutSubviews();
}

bool SearchBar::isEditing() const {
    return field_->isEditing();
}

bool SearchBar::becomeFirstResponder() {
    return field_->becomeFirstResponder();
}

bool SearchBar::resignFirstResponder() {
    return field_->resignFirstResponder();
}

// The display goes first, so an allowed search is already active, with its cancel button showing,
// when the delegate hears of the beginning. The local shared pointer matters because a callback
// may drop the last outside reference to the bar; it also means the bar must be owned by a
// shared_ptr.
void SearchBar::fieldBeganEditing() {
    auto keep = shared_from_this();
    if (auto display = display_.lock()) display->searchBarDidBeginEditing();
    if (auto delegate = this->delegate()) delegate->searchBarTextDidBeginEditing(*this);
}

void SearchBar::fieldEndedEditing() {
    auto keep = shared_from_this();
    if (auto delegate = this->delegate()) delegate->searchBarTextDidEndEditing(*this);
}

void SearchBar::fieldChanged() {
    auto keep = shared_from_this();
    // A copy, since text() refers to the field's own string and the delegate may change the field
    // during its call. The display still gets the key that was typed.
    const std::string typed = text();
    if (auto delegate = this->delegate()) delegate->searchBarTextDidChange(*this, typed);
    if (auto display = display_.lock()) display->searchBarTextDidChange(typed);
}

void SearchBar::searchKeyPressed() {
    auto keep = shared_from_this();
    if (auto delegate = this->delegate()) delegate->searchBarSearchButtonClicked(*this);
}

// The delegate is told while the typed text is still in the field; ending the display clears it
// afterwards. If the delegate has already ended the search itself, the second setActive(false)
// returns at once.
void SearchBar::cancelPressed() {
    auto keep = shared_from_this();
    if (auto delegate = this->delegate()) delegate->searchBarCancelButtonClicked(*this);
    if (auto display = display_.lock()) display->setActive(false, true);
}

void SearchBar::setFrame(const Rect& frame) {
    View::setFrame(frame);
    // field_ is empty until the constructor makes it, and layoutSubviews() dereferences it.
    if (field_) layoutSubviews();
}

void SearchBar::layoutSubviews() {
    View::layoutSubviews();
    const Rect b = bounds();
    // In a bar 320 wide and 44 high the field sits at x 8, y 8 and is 304 wide. With the cancel
    // button shown it shrinks to 320 - 16 - 52 = 252 and ends at 260, 8 short of the button at
    // 268. The clamp keeps the width from going negative in a very narrow bar.
    const double cancelWidth = showsCancelButton_ ? kCancelWidth : 0;
    const double fieldHeight = 28;
    field_->setFrame(Rect::make(kMargin, (b.height() - fieldHeight) / 2,
                                std::max(0.0, b.width() - 2 * kMargin - cancelWidth), fieldHeight));
    cancel_->setFrame(Rect::make(b.width() - kCancelWidth, 0, kCancelWidth, b.height()));
}

Size SearchBar::sizeThatFits(Size size) const {
    return {size.width > 0 ? size.width : bounds().width(), kHeight};
}

void SearchBar::draw(Canvas& canvas, const Rect& rect) const {
    View::draw(canvas, rect);
    const Rect b = bounds();
    if (barTintColor) canvas.fillRect(b, *barTintColor);
    canvas.drawLine({b.minX(), b.maxY() - 0.25}, {b.maxX(), b.maxY() - 0.25}, Color::rgb255(178, 178, 178),
                    0.5);
}

}  // namespace ui
