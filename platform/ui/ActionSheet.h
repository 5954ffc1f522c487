#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

class ActionSheet;

class ActionSheetDelegate {
  public:
    virtual ~ActionSheetDelegate() = default;
    virtual void clickedButtonAtIndex(ActionSheet& actionSheet, int buttonIndex) {}
    virtual void willDismissWithButtonIndex(ActionSheet& actionSheet, int buttonIndex) {}
    virtual void didDismissWithButtonIndex(ActionSheet& actionSheet, int buttonIndex) {}
};

enum class ActionSheetStyle { Automatic, Default, BlackTranslucent, BlackOpaque };

// A sheet of buttons from the bottom of the screen. Buttons are numbered as on the phone:
// the destructive button (when there is one) is 0, the other buttons follow in order, and
// the cancel button comes last. A tap outside the sheet counts as the cancel button (when
// there is one). Shown in its own window above the app, like alerts.
class ActionSheet : public View {
  public:
    static constexpr double kFadeDuration = 0.25;

    ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate,
                std::optional<std::string> cancelButtonTitle,
                std::optional<std::string> destructiveButtonTitle,
                std::vector<std::string> otherButtonTitles = {});
    static std::shared_ptr<ActionSheet> make(std::string title, std::weak_ptr<ActionSheetDelegate> delegate,
                                             std::optional<std::string> cancelButtonTitle,
                                             std::optional<std::string> destructiveButtonTitle,
                                             std::vector<std::string> otherButtonTitles = {});
    ~ActionSheet() override;
    std::string className() const override { return "ActionSheet"; }

    const std::string& title() const { return title_; }
    std::shared_ptr<ActionSheetDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ActionSheetDelegate> delegate) { delegate_ = std::move(delegate); }
    std::function<void(ActionSheet&, int buttonIndex)> clickedHandler;
    ActionSheetStyle actionSheetStyle = ActionSheetStyle::Automatic;

    // Added buttons go before the cancel button, which stays last.
    int addButtonWithTitle(const std::string& title);
    int numberOfButtons() const { return int(buttons_.size()); }
    int cancelButtonIndex() const { return cancelIndex_; }
    int destructiveButtonIndex() const { return destructiveIndex_; }
    int firstOtherButtonIndex() const;
    std::string buttonTitleAtIndex(int index) const;

    // view is where the app asks it to show (nullptr: the last window); either way it shows
    // above everything.
    void showInView(View* view);
    void show() { showInView(nullptr); }
    bool isVisible() const;
    void pressButtonAtIndex(int index);
    void dismissWithClickedButtonIndex(int index, bool animated);

  private:
    void rebuild();
    void finish(int index, bool clicked, bool animated);

    std::string title_;
    std::weak_ptr<ActionSheetDelegate> delegate_;
    std::vector<std::string> buttons_;
    int cancelIndex_ = -1;
    int destructiveIndex_ = -1;
    bool dismissing_ = false;
};

}  // namespace ui
