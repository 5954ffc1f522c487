#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

class AlertView;

class AlertViewDelegate {
  public:
    virtual ~AlertViewDelegate() = default;
    virtual void clickedButtonAtIndex(AlertView& alertView, int buttonIndex) {}
    virtual void willDismissWithButtonIndex(AlertView& alertView, int buttonIndex) {}
    virtual void didDismissWithButtonIndex(AlertView& alertView, int buttonIndex) {}
};

// A centred alert with a title, a message and buttons. Buttons are numbered in the order
// they were added: the cancel button (when there is one) is 0 and the others follow from
// 1; without a cancel button the others start at 0. A tap on a button tells the delegate
// clickedButtonAtIndex, then willDismiss, removes the alert, and didDismiss after the fade
// (0.25 s on the clock). Dismissing in code skips clickedButtonAtIndex. Several alerts may
// be up at once: the newest shows, and the earlier ones come back as it goes.
class AlertView : public View {
  public:
    static constexpr double kFadeDuration = 0.25;

    AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
              std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles = {});
    static std::shared_ptr<AlertView> make(std::string title, std::string message,
                                           std::weak_ptr<AlertViewDelegate> delegate,
                                           std::optional<std::string> cancelButtonTitle,
                                           std::vector<std::string> otherButtonTitles = {});
    ~AlertView() override;
    std::string className() const override { return "AlertView"; }

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const std::string& message() const { return message_; }
    void setMessage(std::string message);
    std::shared_ptr<AlertViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<AlertViewDelegate> delegate) { delegate_ = std::move(delegate); }
    // Runs after the delegate's clickedButtonAtIndex, for callers that prefer a block.
    std::function<void(AlertView&, int buttonIndex)> clickedHandler;

    // Returns the new button's index.
    int addButtonWithTitle(const std::string& title);
    int numberOfButtons() const { return int(buttons_.size()); }
    int cancelButtonIndex() const { return cancelIndex_; }
    int firstOtherButtonIndex() const;
    // Empty for an index out of range.
    std::string buttonTitleAtIndex(int index) const;

    void show();
    bool isVisible() const;
    // A person's tap on a button (what the button on screen does).
    void pressButtonAtIndex(int index);
    void dismissWithClickedButtonIndex(int index, bool animated);

  private:
    void rebuild();
    void finish(int index, bool clicked, bool animated);

    std::string title_;
    std::string message_;
    std::weak_ptr<AlertViewDelegate> delegate_;
    std::vector<std::string> buttons_;
    int cancelIndex_ = -1;
    bool dismissing_ = false;
};

}  // namespace ui
