/*
 * Builds the chat input bar for a given type, sizes it to the typed text, and passes taps, edits
 * and keyboard changes to a delegate. setInputBarType drops the old subviews, builds the new ones
 * and lays them out. Edits go through changeInputViewFrame, which picks a text height, and
 * applyTextHeight turns that height into frames measured from originalPositionY_. The hidden flags
 * of the text view, the record button and the two containers serve as the mode state, so icons and
 * delegate reports are derived from them after they change.
 */
#include "im/kit/conversation/VXChatSessionInputBarControl.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "im/kit/conversation/VXTextView.h"
#include "im/kit/core/VXKitUtility.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/Window.h"

namespace {

// Width of the left column that holds the switch button in the public-service and robot bars. A
// 375-wide bar leaves its containers x 40 and width 335.
constexpr double kSwitchWidth = 40;
// Space above and below the text view: a 36-high text gives a 50-high bar. The 7 in the record
// button's vertical format must stay equal to it, since the text view first takes that button's
// frame.
constexpr double kTextTop = 7;
constexpr double kMenuIconGap = 3;

// Rounded artwork stretched in its middle only, whatever the button's width.
std::shared_ptr<const ui::Image> stretchable(const std::shared_ptr<const ui::Image>& image) {
    // The 8-point caps on each side keep their shape while the middle stretches. A missing image
    // stays null.
    return image ? image->resizableImage({8, 8, 8, 8}, ui::ImageResizingMode::Stretch) : nullptr;
}

// The horizontal formats of the nine button layouts; the record button takes what is left.
const char* horizontalFormat(int style) {
    // The index is the style. A button with width 0 is absent from that layout but still exists,
    // so code may go on using it. In a 375-wide container, style 0 leaves the record button 375 -
    // 140 = 235, and style 8 leaves it 375 - 60 = 315.
    static const char* const formats[] = {
        "H:|-10-[_switchButton(30)]-10-[_recordButton]-10-[_emojiButton(30)]-10-[_additionalButton(30)]-10-|",
        "H:|-10-[_additionalButton(30)]-10-[_recordButton]-10-[_emojiButton(30)]-10-[_switchButton(30)]-10-|",
        "H:|-10-[_recordButton]-10-[_emojiButton(30)]-10-[_switchButton(30)]-10-[_additionalButton(30)]-10-|",
        "H:|-10-[_recordButton]-10-[_emojiButton(30)]-10-[_additionalButton(30)]-10-[_switchButton(30)]-10-|",
        "H:|-10-[_switchButton(30)]-10-[_recordButton]-10-[_emojiButton(30)]-10-[_additionalButton(0)]-0-|",
        "H:|-10-[_recordButton]-10-[_emojiButton(30)]-10-[_switchButton(30)]-10-[_additionalButton(0)]-0-|",
        "H:|-10-[_additionalButton(30)]-10-[_recordButton]-10-[_emojiButton(30)]-10-[_switchButton(0)]-0-|",
        "H:|-10-[_recordButton]-10-[_emojiButton(30)]-10-[_additionalButton(30)]-10-[_switchButton(0)]-0-|",
        "H:|-0-[_switchButton(0)]-10-[_recordButton]-10-[_emojiButton(30)]-10-[_additionalButton(0)]-0-|",
    };
    // A style outside the table gives null, and the caller then adds no horizontal format.
    return style >= 0 && style < static_cast<int>(std::size(formats)) ? formats[style] : nullptr;
}

// 36 for up to one line, 55 for two, 70 for more.
double stepHeight(double measured) {
    // The bounds are inclusive: a measured 36 stays 36, while 37 already goes to 55 and 56 to 70.
    if (measured <= VXChatSessionInputBarControl::kTextHeightOneLine) return VXChatSessionInputBarControl::kTextHeightOneLine;
    if (measured <= VXChatSessionInputBarControl::kTextHeightTwoLines) return VXChatSessionInputBarControl::kTextHeightTwoLines;
    return VXChatSessionInputBarControl::kTextHeightMax;
}

ui::Rect withHeight(const ui::Rect& r, double height) { return ui::Rect::make(r.x(), r.y(), r.width(), height); }

}  // namespace

// Building is kept out of the constructor because it calls self() and weak_from_this(), which need
// a shared_ptr to own the bar already.
std::shared_ptr<VXChatSessionInputBarControl> VXChatSessionInputBarControl::make(
    ui::Rect frame, const std::shared_ptr<ui::View>& contextView, int type, int style) {
    auto bar = std::make_shared<VXChatSessionInputBarControl>(frame);
    bar->setInputBarType(type, style);
    // Set after the subviews are built, so nothing run by setInputBarType above can rely on
    // contextView_.
    bar->contextView_ = contextView;
    return bar;
}

// Both positions start at the frame's top. originalPositionY_ is the top of the bar at one-line
// height, and the later height changes are computed from it rather than from the current frame, so
// they don't add up.
VXChatSessionInputBarControl::VXChatSessionInputBarControl(ui::Rect frame)
    : ui::View(frame), currentPositionY_(frame.y()), originalPositionY_(frame.y()) {
    setBackgroundColor(ui::Color::rgb255(244, 244, 246));
    layer().borderWidth = 0.5;
    layer().borderColor = ui::Color::rgb255(219, 219, 221);
}

// The notification handlers capture a bare this, so they must be gone before the bar is.
VXChatSessionInputBarControl::~VXChatSessionInputBarControl() { unregisterForNotifications(); }

// Throws std::bad_weak_ptr when no shared_ptr owns the bar, so it can't be used from the
// constructor or the destructor.
std::shared_ptr<VXChatSessionInputBarControl> VXChatSessionInputBarControl::self() {
    return std::static_pointer_cast<VXChatSessionInputBarControl>(shared_from_this());
}

// --- Building

void VXChatSessionInputBarControl::resetInputBar() {
    // Clears the old layout along with the views it was made for; setLayoutForInputContainerView
    // adds its formats to this same object, and leftovers would mix with the next style's.
    inputContainerSubViewConstraints_.clear();
    // The loop goes over addresses so that reset() empties the members themselves, not copies. The
    // popup menu is not in the list: it is kept and used again by the next build.
    for (auto* view : {&pubSwitchButton_, &robotSwitchButton_, &switchButton_, &recordButton_, &emojiButton_,
                       &additionalButton_}) {
        if (*view) (*view)->removeFromSuperview();
        view->reset();
    }
    if (inputTextView_) inputTextView_->removeFromSuperview();
    inputTextView_.reset();
    for (auto* view : {&inputContainerView_, &menuContainerView_}) {
        if (*view) (*view)->removeFromSuperview();
        view->reset();
    }
}

// Can be called again to change the type. The stored public-service menu outlives the rebuild, but
// its item views go with the old container, so setPublicServiceMenu has to run again to fill the
// new one.
void VXChatSessionInputBarControl::setInputBarType(int type, int style) {
    resetInputBar();
    const ui::Rect b = bounds();
    const ui::Rect besideSwitch = ui::Rect::make(kSwitchWidth, 0, b.width() - kSwitchWidth, b.height());
    switch (type) {
        case VXChatSessionInputBarTypeDefault:
        case VXChatSessionInputBarTypeDisabled:
            inputContainerView_ = std::make_shared<ui::View>(b);
            addSubview(inputContainerView_);
            configInputContainerView();
            // A disabled bar ignores the given style and takes layout 8, where the switch and
            // additional buttons have no width. The text view and emoji button remain visible and
            // are turned off below.
            setLayoutForInputContainerView(type == VXChatSessionInputBarTypeDisabled ? 8 : style);
            if (type == VXChatSessionInputBarTypeDisabled) {
                inputTextView_->setEditable(false);
                emojiButton_->setEnabled(false);
            }
            break;
        case VXChatSessionInputBarTypePublicService: {
            auto popup = publicServicePopupMenu();
            if (auto client = clientView()) client->addSubview(popup);
            // Both containers cover the same area beside the switch button, and
            // pubSwitchValueChanged shows one or the other. The menu is the one shown at first.
            inputContainerView_ = std::make_shared<ui::View>(besideSwitch);
            menuContainerView_ = std::make_shared<ui::View>(besideSwitch);
            inputContainerView_->setHidden(true);
            menuContainerView_->setHidden(true);
            addSubview(inputContainerView_);
            addSubview(menuContainerView_);
            pubSwitchButton_ = ui::Button::make(ui::ButtonType::Custom, ui::Rect::make(0, 0, kSwitchWidth, kBaseHeight));
            pubSwitchButton_->setImage(VXKitImage("pub_menu"));
            pubSwitchButton_->setExclusiveTouch(true);
            // The bar owns the button and the button owns this handler, so a strong capture would
            // keep the bar alive in a cycle.
            pubSwitchButton_->addTarget(this, ui::ControlEventTouchUpInside, [weak = weak_from_this()](ui::Control&) {
                if (auto bar = weak.lock()) static_cast<VXChatSessionInputBarControl&>(*bar).pubSwitchValueChanged();
            });
            menuContainerView_->setHidden(false);
            addSubview(pubSwitchButton_);
            configInputContainerView();
            setLayoutForInputContainerView(style);
            break;
        }
        case VXChatSessionInputBarTypeRobot:
            inputContainerView_ = std::make_shared<ui::View>(besideSwitch);
            addSubview(inputContainerView_);
            robotSwitchButton_ = ui::Button::make(ui::ButtonType::Custom, ui::Rect::make(0, 0, kSwitchWidth, kBaseHeight));
            robotSwitchButton_->setImage(VXKitImage("custom_service_switch_to_admin"));
            robotSwitchButton_->setImage(VXKitImage("custom_service_switch_to_admin_hover"),
                                         ui::ControlStateHighlighted);
            robotSwitchButton_->setExclusiveTouch(true);
            robotSwitchButton_->addTarget(this, ui::ControlEventTouchUpInside,
                                          [weak = weak_from_this()](ui::Control& sender) {
                                              if (auto bar = weak.lock())
                                                  static_cast<VXChatSessionInputBarControl&>(*bar).onRobotSwitch(
                                                      static_cast<ui::Button&>(sender));
                                          });
            inputContainerView_->setHidden(false);
            addSubview(robotSwitchButton_);
            configInputContainerView();
            // The robot bar also ignores the style: its own switch button sits outside the
            // container, so the one inside gets no width.
            setLayoutForInputContainerView(8);
            break;
        default:
            // An unknown type leaves the bar with its old subviews removed, no new ones, and no
            // registration by this call.
            return;
    }
    registerForNotifications();
}

// Creates the controls and wires their handlers but gives them no frames;
// setLayoutForInputContainerView must follow. inputContainerView_ has to exist beforehand.
void VXChatSessionInputBarControl::configInputContainerView() {
    std::weak_ptr<ui::View> weak = weak_from_this();
    // Turns a method taking a button into a touch handler. The handler holds the bar weakly and
    // does nothing once the bar is gone.
    auto action = [weak](void (VXChatSessionInputBarControl::*method)(ui::Button&)) {
        return [weak, method](ui::Control& sender) {
            if (auto bar = weak.lock())
                (static_cast<VXChatSessionInputBarControl&>(*bar).*method)(static_cast<ui::Button&>(sender));
        };
    };

    switchButton_ = ui::Button::make();
    switchButton_->setAccessibilityLabel("switchButton");
    switchButton_->setExclusiveTouch(true);
    switchButton_->addTarget(this, ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto bar = weak.lock()) static_cast<VXChatSessionInputBarControl&>(*bar).switchInputBoxOrRecord();
    });
    inputContainerView_->addSubview(switchButton_);

    inputTextView_ = std::make_shared<VXTextView>();
    // The text view reports edits to the bar itself, through shouldChangeTextInRange and
    // textViewDidChange, and the bar passes on what its own delegate needs.
    inputTextView_->setDelegate(std::static_pointer_cast<ui::TextViewDelegate>(self()));
    inputTextView_->textColor = ui::Color::black();
    inputTextView_->font = ui::Font::systemFont(kFontSize);
    inputTextView_->returnKeyType = ui::ReturnKeyType::Send;
    inputTextView_->enablesReturnKeyAutomatically = true;
    inputTextView_->setBackgroundColor(ui::Color::rgb255(248, 248, 248));
    inputTextView_->layer().cornerRadius = 4;
    inputTextView_->setClipsToBounds(true);
    inputTextView_->layer().borderWidth = 0.3;
    inputTextView_->layer().borderColor = ui::Color::rgb255(164, 164, 164);
    inputTextView_->setExclusiveTouch(true);
    inputTextView_->setAccessibilityLabel("chat_input_textView");
    inputContainerView_->addSubview(inputTextView_);

    recordButton_ = ui::Button::make();
    recordButton_->setAccessibilityLabel("recordButton");
    // Starts hidden because the bar opens in text mode. It shares the text view's place, so just
    // one of the two should be visible at a time.
    recordButton_->setHidden(true);
    recordButton_->setBackgroundImage(stretchable(VXKitImage("press_for_audio")));
    recordButton_->setBackgroundImage(stretchable(VXKitImage("press_for_audio_down")),
                                      ui::ControlStateHighlighted);
    recordButton_->setTitle(VXKitLocalizedString("hold_to_talk_title"));
    recordButton_->setTitle(VXKitLocalizedString("release_to_send_title"), ui::ControlStateHighlighted);
    recordButton_->setTitleColor(ui::Color::black());
    recordButton_->setExclusiveTouch(true);
    // The handler is given only the control, so each registration captures its own event. That
    // lets the delegate tell a press, a drag out and back, a release and a cancel apart.
    for (unsigned event : {ui::ControlEventTouchDown, ui::ControlEventTouchUpInside, ui::ControlEventTouchUpOutside,
                           ui::ControlEventTouchDragExit, ui::ControlEventTouchDragEnter, ui::ControlEventTouchCancel}) {
        recordButton_->addTarget(this, event, [weak, event](ui::Control& sender) {
            if (auto bar = weak.lock()) static_cast<VXChatSessionInputBarControl&>(*bar).recordButtonEvent(sender, event);
        });
    }
    inputContainerView_->addSubview(recordButton_);

    emojiButton_ = ui::Button::make();
    emojiButton_->setAccessibilityLabel("emojiButton");
    emojiButton_->setImage(VXKitImage("chatting_biaoqing_btn_normal"));
    emojiButton_->setImage(VXKitImage("chatting_biaoqing_btn_selected"), ui::ControlStateSelected);
    emojiButton_->setExclusiveTouch(true);
    emojiButton_->addTarget(this, ui::ControlEventTouchUpInside, action(&VXChatSessionInputBarControl::didTouchEmojiDown));
    inputContainerView_->addSubview(emojiButton_);

    additionalButton_ = ui::Button::make();
    additionalButton_->setAccessibilityLabel("additionalButton");
    additionalButton_->setImage(VXKitImage("chat_setmode_add_btn_normal"));
    additionalButton_->setExclusiveTouch(true);
    additionalButton_->addTarget(this, ui::ControlEventTouchUpInside,
                                 action(&VXChatSessionInputBarControl::didTouchAddtionalDown));
    inputContainerView_->addSubview(additionalButton_);

    // Must come last, since it does nothing until both the switch and the record button exist.
    updateSwitchButtonImages();
}

// Needs all the controls from configInputContainerView. A style outside the table leaves just the
// vertical formats in place.
void VXChatSessionInputBarControl::setLayoutForInputContainerView(int style) {
    const ui::LayoutViews views{{"_switchButton", switchButton_},   {"_inputTextView", inputTextView_},
                                {"_recordButton", recordButton_},   {"_emojiButton", emojiButton_},
                                {"_additionalButton", additionalButton_}};
    auto& constraints = inputContainerSubViewConstraints_;
    if (const char* format = horizontalFormat(style)) constraints.addFormat(format, views);
    constraints.addFormat("V:|-10-[_switchButton(30)]", views);
    constraints.addFormat("V:|-7-[_recordButton(36)]", views);
    constraints.addFormat("V:|-10-[_emojiButton(30)]", views);
    constraints.addFormat("V:|-10-[_additionalButton(30)]", views);
    constraints.layout(*inputContainerView_);
    // A button given no room shows nothing of its image.
    for (auto* button : {&switchButton_, &recordButton_, &emojiButton_, &additionalButton_}) (*button)->setClipsToBounds(true);
    layoutIfNeeded();
    // No format places the text view; it copies the record button's frame, so this has to follow
    // the layout. Later height changes alter the text view and leave the record button at 36.
    inputTextView_->setFrame(recordButton_->frame());
}

// --- Heights

ui::Size VXChatSessionInputBarControl::TextViewAutoCalculateRectWith(const std::string& text, double fontSize,
                                                                     ui::Size maxSize) {
    // Empty text measures as zero, which callers then treat as fitting on one line.
    if (text.empty()) return {0, 0};
    const unsigned options = ui::StringDrawingUsesLineFragmentOrigin | ui::StringDrawingUsesFontLeading |
                             ui::StringDrawingTruncatesLastVisibleLine;
    const ui::Size size = ui::boundingSize(text, ui::Font::systemFont(fontSize), maxSize, options);
    // Rounded up so that a fractional size does not cut the text: 33.4 becomes 34.
    return {std::ceil(size.width), std::ceil(size.height)};
}

// Limits the text view's own content height to the range 36 to 70 without the steps of stepHeight:
// 20 gives 36, 48 stays 48 and 90 gives 70. With no text view it answers one line.
double VXChatSessionInputBarControl::contentBasedTextHeight() const {
    if (!inputTextView_) return kTextHeightOneLine;
    const double content = inputTextView_->contentSize().height;
    if (content <= kTextHeightOneLine) return kTextHeightOneLine;
    return content < kTextHeightMax ? content : kTextHeightMax;
}

// Grows the bar upwards with its bottom edge fixed. For a height of 55 the top moves to
// originalPositionY_ - 19 and the bar becomes 69 high, so the bottom stays at originalPositionY_ +
// 50, as it is for a height of 36. It does not record inputTextview_height_; callers do that.
void VXChatSessionInputBarControl::applyTextHeight(double height) {
    if (inputTextView_) inputTextView_->setFrame(withHeight(inputTextView_->frame(), height));
    const ui::Rect f = frame();
    setFrame(ui::Rect::make(f.x(), originalPositionY_ - (height - kTextHeightOneLine), f.width(),
                            height + 2 * kTextTop));
    if (inputContainerView_) inputContainerView_->setFrame(withHeight(inputContainerView_->frame(), height + 2 * kTextTop));
    currentPositionY_ = frame().y();
    // Reported last, once the text view, the bar and the container have their new frames.
    if (auto d = delegate()) d->chatSessionInputBarControlContentSizeChanged(frame());
}

// Sizes the bar to the text already in the view, without an animation. The text view's top is set
// here because applyTextHeight changes just its height.
void VXChatSessionInputBarControl::fitTextHeightToContent() {
    const double height = contentBasedTextHeight();
    inputTextview_height_ = height;
    if (inputTextView_) {
        const ui::Rect t = inputTextView_->frame();
        inputTextView_->setFrame(ui::Rect::make(t.x(), kTextTop, t.width(), height));
    }
    applyTextHeight(height);
}

// Returns the bar to its one-line frame but leaves the text alone. switchToRecord relies on that:
// the text survives voice mode, and switchToInputBox works out its height again from the content.
void VXChatSessionInputBarControl::resetToBaseHeight() {
    inputTextview_height_ = kTextHeightOneLine;
    if (inputTextView_) {
        const ui::Rect t = inputTextView_->frame();
        inputTextView_->setFrame(ui::Rect::make(t.x(), kTextTop, t.width(), kTextHeightOneLine));
    }
    const ui::Rect f = frame();
    setFrame(ui::Rect::make(f.x(), originalPositionY_, f.width(), kBaseHeight));
    if (inputContainerView_) inputContainerView_->setFrame(withHeight(inputContainerView_->frame(), kBaseHeight));
    currentPositionY_ = originalPositionY_;
    if (auto d = delegate()) d->chatSessionInputBarControlContentSizeChanged(frame());
}

// Called twice over an edit with different meanings: before it, with the replacement and the range
// it replaces; after it, with the whole text and an empty range at its end. It starts from the
// content height and overrides that where the measured text gives a better answer.
void VXChatSessionInputBarControl::changeInputViewFrame(const std::string& text, ui::TextRange range) {
    if (!inputTextView_) return;
    const double width = inputTextView_->frame().width();
    const ui::Size limit{width, kTextHeightMax};
    double height = contentBasedTextHeight();
    const double measured = TextViewAutoCalculateRectWith(text, kFontSize, limit).height;
    // Short text at location 0 resets to one line, and text measuring more than a line takes a
    // step, so 40 gives 55. A short insertion further on matches neither case and keeps the
    // content height, because the replacement alone says nothing about the text around it.
    if (range.location == 0 && measured <= kTextHeightOneLine) height = kTextHeightOneLine;
    else if (measured > kTextHeightOneLine) height = stepHeight(measured);

    // This can only be a deletion about to happen: after an edit that empties the view, the
    // location passed is the text's length, 0, and the case above has already chosen one line.
    if (range.location != 0 && text.empty()) {
        const std::string& present = inputTextView_->text();
        const double presentWidth = TextViewAutoCalculateRectWith(present, kFontSize, limit).width;
        // A single UTF-16 unit removed from text that fills the view's width keeps the content
        // height; other deletions are measured on the text that will remain.
        if (range.length == 1 && presentWidth >= width) {
            height = contentBasedTextHeight();
        } else {
            // The view still holds the text from before the deletion, so the result is built here:
            // "hello" with the range {3, 2} measures as "hel".
            const std::string remaining = ui::replacingRange(present, range, "");
            height = stepHeight(TextViewAutoCalculateRectWith(remaining, kFontSize, limit).height);
        }
    }
    // Recorded before the animation, so the field already holds the final height while the frames
    // are changing.
    inputTextview_height_ = height;
    ui::View::animate(0.5, [this, height] { applyTextHeight(height); });
}

// --- Text view delegate

bool VXChatSessionInputBarControl::shouldChangeTextInRange(ui::TextView& view, ui::TextRange range,
                                                           const std::string& replacement) {
    // Keeps the bar alive to the end of the method, in case a delegate call releases the last
    // outside reference to it.
    auto keep = self();
    if (auto d = delegate()) d->inputTextViewShouldChangeTextInRangeReplacementText(view, range, replacement);
    // Only a replacement that is exactly one newline counts as Send. Pasted text with a newline
    // among other characters goes on as an ordinary edit.
    if (replacement == "\n") {
        const std::string text = view.text();
        // Text of spaces and tabs alone is not reported, yet it is cleared below like sent text.
        // The delegate receives the text untrimmed.
        if (!base::text::trimSpacesAndTabs(text).empty()) {
            if (auto d = delegate()) d->didTouchKeyboardReturnKey(*this, text);
        }
        // Cleared after the delegate's call, so any text the delegate puts into the view during
        // that call is lost.
        view.setText("");
        view.setContentOffset({});
        resetToBaseHeight();
        // Refuses the edit, so the newline does not end up in the view just emptied.
        return false;
    }
    changeInputViewFrame(replacement, range);
    return true;
}

void VXChatSessionInputBarControl::textViewDidChange(ui::TextView& view) {
    // The range passed is the empty one at the end, counted in UTF-16 units. For an empty text it
    // is {0, 0}, which brings the bar back to one line.
    const std::string text = view.text();
    // The text view keeps its caret in sight itself, once the bar has its new height.
    changeInputViewFrame(text, {base::text::utf16Length(text), 0});
}

// --- Modes

void VXChatSessionInputBarControl::updateSwitchButtonImages() {
    if (!switchButton_ || !recordButton_) return;
    // The record button's visibility decides the image, so callers change that first. The icon
    // shows the mode a tap leads to: a keyboard in voice mode, a voice icon in text mode.
    const bool voice = !recordButton_->isHidden();
    switchButton_->setImage(
        VXKitImage(voice ? "chat_setmode_key_btn_normal" : "chat_setmode_voice_btn_normal"));
    switchButton_->setImage(
        VXKitImage(voice ? "chat_setmode_key_btn_selected" : "chat_setmode_voice_btn_selected"),
        ui::ControlStateHighlighted);
    switchButton_->layoutIfNeeded();
}

void VXChatSessionInputBarControl::switchInputBoxOrRecord() {
    if (!inputTextView_) return;
    if (inputTextView_->isHidden()) switchToInputBox();
    else switchToRecord();
}

// Does nothing when voice mode is already on, so a repeated switch notification neither resizes
// the bar nor reports to the delegate again.
void VXChatSessionInputBarControl::switchToRecord() {
    if (!inputTextView_ || inputTextView_->isHidden()) return;
    auto keep = self();
    inputTextView_->setHidden(true);
    // Needs no check of its own: the record button is created and dropped together with the text
    // view.
    recordButton_->setHidden(false);
    resetToBaseHeight();
    updateSwitchButtonImages();
    if (auto d = delegate()) d->didTouchSwitchButton(true);
}

// Unlike switchToRecord it has no check for the current mode: a call in text mode fits the height
// again and reports the switch again.
void VXChatSessionInputBarControl::switchToInputBox() {
    if (!inputTextView_) return;
    auto keep = self();
    recordButton_->setHidden(true);
    inputTextView_->setHidden(false);
    // Text typed before voice mode is still in the view, so the bar regains its height: content 60
    // high gives a 74-high bar.
    const double height = contentBasedTextHeight();
    const ui::Rect t = inputTextView_->frame();
    inputTextView_->setFrame(ui::Rect::make(t.x(), kTextTop, t.width(), height));
    inputTextview_height_ = height;
    applyTextHeight(height);
    updateSwitchButtonImages();
    if (auto d = delegate()) d->didTouchSwitchButton(false);
}

void VXChatSessionInputBarControl::didTouchEmojiDown(ui::Button& sender) {
    auto keep = self();
    // From voice mode the bar returns to text first, so the delegate gets
    // didTouchSwitchButton(false) before the emoji tap.
    if (recordButton_ && !recordButton_->isHidden()) switchInputBoxOrRecord();
    if (auto d = delegate()) d->didTouchEmojiButton(sender);
}

void VXChatSessionInputBarControl::didTouchAddtionalDown(ui::Button& sender) {
    auto keep = self();
    // Leaves voice mode first, in the same order of delegate calls as for the emoji button.
    if (recordButton_ && !recordButton_->isHidden()) switchInputBoxOrRecord();
    if (auto d = delegate()) d->didTouchAddtionalButton(sender);
}

void VXChatSessionInputBarControl::recordButtonEvent(ui::Control& sender, unsigned event) {
    auto keep = self();
    // The bar attaches no meaning to the event and changes nothing itself; recording is left to
    // the delegate.
    if (auto d = delegate()) d->didTouchRecordButon(static_cast<ui::Button&>(sender), event);
}

void VXChatSessionInputBarControl::onRobotSwitch(ui::Button&) {
    auto keep = self();
    // Reports whether the input container is hidden at the moment of the tap, without toggling it;
    // the change of mode is left to the delegate.
    if (auto d = delegate()) d->didTouchRobotSwitchButton(inputContainerView_ && inputContainerView_->isHidden());
}

// --- Public-service menu

std::shared_ptr<VXPublicServicePopupMenuView> VXChatSessionInputBarControl::publicServicePopupMenu() {
    // Created on first use and then kept. It starts with an empty frame, and onMenuGroupPushed
    // reads a height above zero as an open popup.
    if (!publicServicePopupMenu_) {
        publicServicePopupMenu_ = std::make_shared<VXPublicServicePopupMenuView>(ui::Rect{});
        publicServicePopupMenu_->setDelegate(std::static_pointer_cast<VXPublicServicePopupMenuItemSelectedDelegate>(self()));
    }
    return publicServicePopupMenu_;
}

// Goes through the accessor, so it creates the popup if there is none yet.
void VXChatSessionInputBarControl::dismissPublicServiceMenuPopupView() { publicServicePopupMenu()->resignFirstResponder(); }

void VXChatSessionInputBarControl::pubSwitchValueChanged() {
    if (!menuContainerView_ || !inputContainerView_) return;
    auto keep = self();
    if (menuContainerView_->isHidden()) {
        menuContainerView_->setHidden(false);
        inputContainerView_->setHidden(true);
        // Going back to the menu discards the draft and the extra height; going to the input
        // leaves the text view as it was.
        inputTextView_->setText("");
        inputTextView_->setContentOffset({});
        resetToBaseHeight();
    } else {
        menuContainerView_->setHidden(true);
        inputContainerView_->setHidden(false);
    }
    // Read after the containers have changed over: the icon names the side a tap leads to, and the
    // delegate below gets true when the menu is now showing.
    pubSwitchButton_->setImage(VXKitImage(menuContainerView_->isHidden() ? "pub_menu" : "pub_input"));
    pubSwitchButton_->layoutIfNeeded();
    if (auto d = delegate()) d->didTouchPubSwitchButton(inputContainerView_->isHidden());
    dismissPublicServiceMenuPopupView();
}

std::shared_ptr<ui::Label> VXChatSessionInputBarControl::newLine() const {
    auto line = std::make_shared<ui::Label>();
    line->setBackgroundColor(ui::Color::rgb255(221, 221, 221));
    return line;
}

// Keeps a copy even when the bar has no menu container, then replaces the item views. An empty
// menu leaves the container empty.
void VXChatSessionInputBarControl::setPublicServiceMenu(const VXPublicServiceMenu& menu) {
    publicServiceMenu_ = menu;
    if (!menuContainerView_) return;
    menuContainerView_->removeAllSubviews();
    const size_t count = menu.menuItems.size();
    if (count == 0) return;
    const double rowHeight = menuContainerView_->frame().height();
    const double n = static_cast<double>(count);
    // Takes out one point for each separator between items, then shares the rest equally. For
    // three items in 335 points it is (335 - 2) / 3 = 111, with the views starting at 0, 112 and
    // 224.
    const double itemWidth = (menuContainerView_->frame().width() - (n - 1)) / n;
    const unsigned options = ui::StringDrawingUsesLineFragmentOrigin | ui::StringDrawingUsesFontLeading |
                             ui::StringDrawingTruncatesLastVisibleLine;
    const ui::Font font = ui::Font::systemFont(kFontSize);
    std::weak_ptr<ui::View> weak = weak_from_this();
    for (size_t i = 0; i < count; ++i) {
        const VXPublicServiceMenuItem& item = menu.menuItems[i];
        auto itemView = std::make_shared<ui::View>(
            ui::Rect::make(static_cast<double>(i) * (itemWidth + 1), 0, itemWidth + 1, rowHeight));
        auto label = std::make_shared<ui::Label>();
        label->setNumberOfLines(1);
        label->setFont(font);
        label->setTextColor(ui::Color::black());
        label->setTextAlignment(ui::TextAlignment::Center);
        const std::string name = item.name.value_or("");
        label->setText(name);
        // An item without a name gets an empty label of zero size, but its view remains and can
        // still be tapped.
        const ui::Size size = name.empty() ? ui::Size{0, 0} : ui::boundingSize(name, font, {itemWidth, 2000}, options);
        if (item.type != VXPublicServiceMenuItemGroup) {
            label->setFrame(ui::Rect::make((itemWidth - size.width) / 2, (rowHeight - size.height) / 2, size.width,
                                           size.height));
        } else {
            auto icon = std::make_shared<ui::ImageView>();
            auto image = VXKitImage("public_serive_menu_icon");
            icon->setImage(image);
            const ui::Size iconSize = image ? image->size() : ui::Size{0, 0};
            // Centres the icon, gap and text as one group. With an item width of 111, text of 48
            // and an icon of 10, the icon starts at (111 - 48 - 10 - 3) / 2 = 25 and the label at
            // 38, leaving 25 on the right. A missing image counts as zero wide.
            const double iconX = (itemWidth - size.width - iconSize.width - kMenuIconGap) / 2;
            icon->setFrame(ui::Rect::make(iconX, (rowHeight - iconSize.height) / 2, iconSize.width, iconSize.height));
            itemView->addSubview(icon);
            label->setFrame(ui::Rect::make(iconX + iconSize.width + kMenuIconGap, (rowHeight - size.height) / 2,
                                           size.width, size.height));
        }
        itemView->addSubview(label);
        // The line takes the extra point at the right of the item's view; the last item has none.
        if (i + 1 < count) {
            auto line = newLine();
            line->setFrame(ui::Rect::make(itemWidth, 0, 1, rowHeight));
            itemView->addSubview(line);
        }
        itemView->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& tap) {
            if (auto bar = weak.lock()) static_cast<VXChatSessionInputBarControl&>(*bar).onMenuGroupPushed(tap);
        }));
        // The tag is the item's index in publicServiceMenu_, and onMenuGroupPushed uses it to find
        // the item again.
        itemView->setTag(static_cast<int>(i));
        menuContainerView_->addSubview(itemView);
    }
}

void VXChatSessionInputBarControl::onMenuGroupPushed(ui::GestureRecognizer& recognizer) {
    auto itemView = recognizer.view();
    // The tag is checked for sign before the cast, as a negative one would turn into a huge index,
    // and then against the current menu's size.
    if (!itemView || itemView->tag() < 0) return;
    const auto index = static_cast<size_t>(itemView->tag());
    if (index >= publicServiceMenu_.menuItems.size()) return;
    // A copy, so the item stays valid if the delegate sets a new menu during its call.
    const VXPublicServiceMenuItem item = publicServiceMenu_.menuItems[index];
    auto keep = self();
    auto client = clientView();
    // The popup lives in the client view, so the tapped item's bounds are converted to that view's
    // coordinates.
    const ui::Rect converted = itemView->convertRectToView(itemView->bounds(), client.get());
    auto popup = publicServicePopupMenu();
    // While the popup is open, a tap on any menu item just closes it; opening another group takes
    // a second tap.
    if (popup->frame().height() > 0) {
        dismissPublicServiceMenuPopupView();
        return;
    }
    if (item.type != VXPublicServiceMenuItemGroup) {
        if (auto d = delegate()) d->onPublicServiceMenuItemSelected(item);
        return;
    }
    // The bar may have been built before it knew its client view.
    if (client && popup->superviewPtr() != client.get()) client->addSubview(popup);
    // The popup is inset by 6 on each side of the item: one at x 152 and 112 wide gives x 158 and
    // width 100. A group without sub-items passes an empty list.
    popup->displayMenuItems(item.subMenuItems.value_or(std::vector<VXPublicServiceMenuItem>{}),
                            {converted.x() + 6, converted.y()}, converted.width() - 12);
}

// Called by the popup for a chosen sub-item. It ends in the same delegate method as a direct tap
// on a plain item, so the delegate handles both in one place.
void VXChatSessionInputBarControl::onPublicServiceMenuItemSelected(const VXPublicServiceMenuItem& item) {
    auto keep = self();
    if (auto d = delegate()) d->onPublicServiceMenuItemSelected(item);
}

// --- Keyboard and "switchToRecord"

void VXChatSessionInputBarControl::registerForNotifications() {
    auto& center = base::NotificationCenter::defaultCenter();
    // Each rebuild comes through here, so the old observers are removed first; otherwise one
    // notification would run its handler several times.
    center.removeObserver(this);
    center.addObserver(this, ui::kKeyboardWillShowNotification,
                       [this](const base::Notification& note) { didReceiveKeyboardNotification(note, true); });
    center.addObserver(this, ui::kKeyboardWillHideNotification,
                       [this](const base::Notification& note) { didReceiveKeyboardNotification(note, false); });
    center.addObserver(this, kSwitchToRecordNotification, [this](const base::Notification&) { switchToRecord(); });
}

void VXChatSessionInputBarControl::unregisterForNotifications() {
    base::NotificationCenter::defaultCenter().removeObserver(this);
}

void VXChatSessionInputBarControl::didReceiveKeyboardNotification(const base::Notification& note, bool show) {
    const auto begin = note.value<ui::Rect>("beginFrame");
    const auto end = note.value<ui::Rect>("endFrame");
    // Equal frames mean the keyboard does not move, so there is nothing to animate or report.
    if (begin == end) return;
    const auto curve = static_cast<unsigned>(note.value<int>("curve"));
    auto keep = self();
    // The shift puts the keyboard's curve into the bits where animation options carry it: 7
    // becomes 458752. The bar does not move itself; the delegate is called inside the block so
    // that its layout changes can follow the keyboard's duration and curve.
    ui::View::animate(note.value<double>("duration"), 0, curve << 16, [this, show, end] {
        auto d = delegate();
        if (!d) return;
        if (show) d->keyboardWillShowWithFrame(end);
        else d->keyboardWillHide();
    });
}
