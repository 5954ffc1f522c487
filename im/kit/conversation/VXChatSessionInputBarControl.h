#pragma once

#include <memory>
#include <string>
#include <vector>

#include "im/client/VXPublicServiceMenu.h"
#include "im/kit/conversation/VXPublicServicePopupMenuView.h"
#include "platform/ui/LayoutConstraints.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

namespace base {
struct Notification;
}
namespace ui {
class Button;
class Control;
class GestureRecognizer;
class Label;
}  // namespace ui

class VXChatSessionInputBarControl;
class VXTextView;

// Posted (no object) when the conversation screen wants the bar in voice mode.
inline constexpr const char* kSwitchToRecordNotification = "switchToRecord";

// The kinds of bar setInputBarType builds.
enum VXChatSessionInputBarType : int {
    VXChatSessionInputBarTypeDefault = 0,
    VXChatSessionInputBarTypePublicService = 1,
    VXChatSessionInputBarTypeRobot = 2,
    VXChatSessionInputBarTypeDisabled = 3,
};

// What the bar reports to its owner (the conversation screen). Every method is optional: a
// delegate hears only what it overrides.
class VXChatSessionInputBarControlDelegate {
  public:
    virtual ~VXChatSessionInputBarControlDelegate() = default;
    // Inside the keyboard's animation, only when its begin and end frames differ.
    virtual void keyboardWillShowWithFrame(ui::Rect keyboardFrame) {}
    virtual void keyboardWillHide() {}
    // After every height change, with the bar's new frame.
    virtual void chatSessionInputBarControlContentSizeChanged(ui::Rect frame) {}
    // The return key with text that is not only spaces and tabs; the text as typed.
    virtual void didTouchKeyboardReturnKey(VXChatSessionInputBarControl& bar, const std::string& text) {}
    virtual void didTouchEmojiButton(ui::Button& sender) {}
    virtual void didTouchAddtionalButton(ui::Button& sender) {}
    // switched: voice mode is now on.
    virtual void didTouchSwitchButton(bool switched) {}
    // switched: the menu row now shows.
    virtual void didTouchPubSwitchButton(bool switched) {}
    // switched: whether the input row is hidden (false in the robot bar).
    virtual void didTouchRobotSwitchButton(bool switched) {}
    // event: the control event of the record button (touch down, drag enter, drag exit, up
    // inside, up outside, cancel).
    virtual void didTouchRecordButon(ui::Button& sender, unsigned event) {}
    // Before every change of the text.
    virtual void inputTextViewShouldChangeTextInRangeReplacementText(ui::TextView& textView, ui::TextRange range,
                                                                     const std::string& text) {}
    // A menu button without sub-items, or an entry of the pop-up submenu.
    virtual void onPublicServiceMenuItemSelected(const VXPublicServiceMenuItem& item) {}
};

// The bar at the bottom of the conversation screen: a voice/keyboard switch, a text view that
// grows upward from one to three lines (36, 55, 70 high; the bar 14 higher, its bottom edge
// fixed at originalPositionY + 50), the hold-to-talk button that takes the text view's place in
// voice mode, an emoji button and a plus button, in one of nine layouts. The public-service bar
// adds a switch to a row of menu buttons, the robot bar a robot/human switch; the disabled bar
// cannot be typed into. The bar does nothing itself but report to its delegate. Make it with
// make(); main thread only.
class VXChatSessionInputBarControl : public ui::View,
                                     public ui::TextViewDelegate,
                                     public VXPublicServicePopupMenuItemSelectedDelegate {
  public:
    static constexpr double kBaseHeight = 50;
    static constexpr double kTextHeightOneLine = 36;
    static constexpr double kTextHeightTwoLines = 55;
    static constexpr double kTextHeightMax = 70;
    static constexpr double kFontSize = 16;

    // initWithFrame:withContextView:type:style:
    static std::shared_ptr<VXChatSessionInputBarControl> make(ui::Rect frame,
                                                              const std::shared_ptr<ui::View>& contextView,
                                                              int type, int style);
    explicit VXChatSessionInputBarControl(ui::Rect frame);
    ~VXChatSessionInputBarControl() override;
    std::string className() const override { return "VXChatSessionInputBarControl"; }

    void setDelegate(std::weak_ptr<VXChatSessionInputBarControlDelegate> delegate) { delegate_ = std::move(delegate); }
    [[nodiscard]] std::shared_ptr<VXChatSessionInputBarControlDelegate> delegate() const { return delegate_.lock(); }
    // The view the pop-up submenu is added to and placed in (the screen's view).
    void setClientView(const std::shared_ptr<ui::View>& view) { clientView_ = view; }
    [[nodiscard]] std::shared_ptr<ui::View> clientView() const { return clientView_.lock(); }
    // Kept for the owner, weakly: it is the view that holds the bar.
    [[nodiscard]] std::shared_ptr<ui::View> contextView() const { return contextView_.lock(); }

    [[nodiscard]] const std::shared_ptr<ui::Button>& pubSwitchButton() const { return pubSwitchButton_; }
    [[nodiscard]] const std::shared_ptr<ui::Button>& robotSwitchButton() const { return robotSwitchButton_; }
    [[nodiscard]] const std::shared_ptr<ui::View>& inputContainerView() const { return inputContainerView_; }
    [[nodiscard]] const std::shared_ptr<ui::View>& menuContainerView() const { return menuContainerView_; }
    [[nodiscard]] const std::shared_ptr<ui::Button>& switchButton() const { return switchButton_; }
    [[nodiscard]] const std::shared_ptr<ui::Button>& recordButton() const { return recordButton_; }
    [[nodiscard]] const std::shared_ptr<VXTextView>& inputTextView() const { return inputTextView_; }
    [[nodiscard]] const std::shared_ptr<ui::Button>& emojiButton() const { return emojiButton_; }
    [[nodiscard]] const std::shared_ptr<ui::Button>& additionalButton() const { return additionalButton_; }

    [[nodiscard]] double currentPositionY() const { return currentPositionY_; }
    void setCurrentPositionY(double y) { currentPositionY_ = y; }
    [[nodiscard]] double originalPositionY() const { return originalPositionY_; }
    void setOriginalPositionY(double y) { originalPositionY_ = y; }
    [[nodiscard]] double inputTextview_height() const { return inputTextview_height_; }
    void setInputTextview_height(double height) { inputTextview_height_ = height; }

    [[nodiscard]] const VXPublicServiceMenu& publicServiceMenu() const { return publicServiceMenu_; }
    // Stores the menu and lays its items out as buttons in the menu row.
    void setPublicServiceMenu(const VXPublicServiceMenu& menu);
    // Created on first use, with a zero frame and the bar as its delegate.
    std::shared_ptr<VXPublicServicePopupMenuView> publicServicePopupMenu();
    void dismissPublicServiceMenuPopupView();

    // Empties the bar and builds it for the type and style (an unknown type leaves it empty).
    void setInputBarType(int type, int style);
    void resetInputBar();

    void switchToInputBox();
    void switchToRecord();
    void switchInputBoxOrRecord();

    // Button and menu actions.
    void didTouchEmojiDown(ui::Button& sender);
    void didTouchAddtionalDown(ui::Button& sender);
    void pubSwitchValueChanged();
    void onRobotSwitch(ui::Button& sender);
    void onMenuGroupPushed(ui::GestureRecognizer& recognizer);
    void onPublicServiceMenuItemSelected(const VXPublicServiceMenuItem& item) override;

    // The text height's rules: the content-based height of the text view (36 to 70), and the
    // size of text in the system font of fontSize within maxSize, rounded up.
    [[nodiscard]] double contentBasedTextHeight() const;
    // The text view takes the content-based height (text written in code tells the bar
    // nothing); the bar follows upward and reports its frame.
    void fitTextHeightToContent();
    // One line again: the text view 36 high, the bar 50 at originalPositionY; reported.
    void resetToBaseHeight();
    static ui::Size TextViewAutoCalculateRectWith(const std::string& text, double fontSize, ui::Size maxSize);

    // Text view delegate.
    bool shouldChangeTextInRange(ui::TextView& view, ui::TextRange range, const std::string& replacement) override;
    void textViewDidChange(ui::TextView& view) override;
    void textViewDidEndEditing(ui::TextView& view) override {}

    bool canBecomeFirstResponder() const override { return true; }
    // Only "onSubMenuPushed:" is offered, and it does nothing.
    [[nodiscard]] bool canPerformAction(std::string_view action) const override {
        return action == "onSubMenuPushed:";
    }

  private:
    void configInputContainerView();
    void setLayoutForInputContainerView(int style);
    void changeInputViewFrame(const std::string& text, ui::TextRange range);
    void applyTextHeight(double height);
    void updateSwitchButtonImages();
    std::shared_ptr<ui::Label> newLine() const;
    void registerForNotifications();
    void unregisterForNotifications();
    void didReceiveKeyboardNotification(const base::Notification& note, bool show);
    void recordButtonEvent(ui::Control& sender, unsigned event);
    std::shared_ptr<VXChatSessionInputBarControl> self();

    std::weak_ptr<VXChatSessionInputBarControlDelegate> delegate_;
    std::weak_ptr<ui::View> clientView_;
    std::weak_ptr<ui::View> contextView_;
    std::shared_ptr<ui::Button> pubSwitchButton_;
    std::shared_ptr<ui::Button> robotSwitchButton_;
    std::shared_ptr<ui::View> inputContainerView_;
    std::shared_ptr<ui::View> menuContainerView_;
    std::shared_ptr<ui::Button> switchButton_;
    std::shared_ptr<ui::Button> recordButton_;
    std::shared_ptr<VXTextView> inputTextView_;
    std::shared_ptr<ui::Button> emojiButton_;
    std::shared_ptr<ui::Button> additionalButton_;
    std::shared_ptr<VXPublicServicePopupMenuView> publicServicePopupMenu_;
    VXPublicServiceMenu publicServiceMenu_;
    // The constraints of the input row's four buttons.
    ui::LayoutConstraints inputContainerSubViewConstraints_;
    double currentPositionY_ = 0;
    double originalPositionY_ = 0;
    double inputTextview_height_ = kTextHeightOneLine;
};
