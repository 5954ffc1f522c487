#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

class CustomAlertView;

class CustomAlertViewDelegate {
  public:
    virtual ~CustomAlertViewDelegate() = default;
    // A button was pressed (or the press was made in code); the delegate acts, then closes.
    virtual void customAlertViewButtonTouchUpInside(CustomAlertView& alertView, int buttonIndex) = 0;
};

// A modal box of the owner's making: its content view at the top, a row of titled buttons
// below it (numbered from 0, left to right), shown in the alert window as alert views are,
// on a dimmed backdrop that takes every touch. The box does nothing itself on a press but
// tell the delegate (held weakly) the button's index; the delegate decides and closes it.
// Dialogs derive from it, build their content in their constructors and are often their
// own delegate. Main thread only.
class CustomAlertView : public View {
  public:
    CustomAlertView();
    ~CustomAlertView() override;
    // A dialog (a box that is its own delegate) made with the arguments, hearing its buttons.
    template <class Dialog, class... Arguments>
    static std::shared_ptr<Dialog> makeOwnDelegate(Arguments&&... arguments) {
        auto dialog = std::make_shared<Dialog>(std::forward<Arguments>(arguments)...);
        dialog->setDelegate(dialog);
        return dialog;
    }
    std::string className() const override { return "CustomAlertView"; }

    // The content keeps its size; the box is as wide as it.
    void setContainerView(std::shared_ptr<View> content);
    [[nodiscard]] const std::shared_ptr<View>& containerView() const { return containerView_; }
    void setButtonTitles(std::vector<std::string> titles);
    [[nodiscard]] const std::vector<std::string>& buttonTitles() const { return buttonTitles_; }
    void setDelegate(std::weak_ptr<CustomAlertViewDelegate> delegate) { delegate_ = std::move(delegate); }
    [[nodiscard]] std::shared_ptr<CustomAlertViewDelegate> delegate() const { return delegate_.lock(); }

    void show();
    // Takes the box off the screen; nothing when it is not showing.
    void close();
    [[nodiscard]] bool isVisible() const;
    // A person's press on a button: the delegate hears it while the box shows.
    void pressButtonAtIndex(int index);
    // Acts as if the button were pressed, also on a box already closed (the delegate hears the
    // press again). An index outside the buttons does nothing.
    void dismissWithClickedButtonIndex(int index);

  private:
    void rebuild();
    void report(int index);

    std::shared_ptr<View> containerView_;
    std::vector<std::string> buttonTitles_;
    std::weak_ptr<CustomAlertViewDelegate> delegate_;
};

}  // namespace ui
