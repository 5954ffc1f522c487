#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ViewController.h"

namespace ui {

class AlertAction;
class TextField;

enum class AlertControllerStyle { ActionSheet, Alert };
enum class AlertActionStyle { Default, Cancel, Destructive };

// One button of an alert controller.
class AlertAction {
  public:
    using Handler = std::function<void(AlertAction&)>;
    AlertAction(std::string title, AlertActionStyle style, Handler handler);
    static std::shared_ptr<AlertAction> actionWithTitle(std::string title, AlertActionStyle style,
                                                        Handler handler = nullptr);
    const std::string& title() const { return title_; }
    AlertActionStyle style() const { return style_; }
    bool enabled = true;
    // Runs the handler (the alert does this after it has been dismissed).
    void perform();

  private:
    std::string title_;
    AlertActionStyle style_;
    Handler handler_;
};

// An alert or action sheet presented like any screen (presentViewController). A tap on an
// action dismisses the controller and, once it is gone, runs the action's handler. An
// action sheet also closes with its cancel action when tapped outside.
//
// The keyboard gives way to it, as on the phone: a text input of the screens beneath that is
// editing when it is presented stops editing (the keyboard goes, and with it the panel that
// would cover a sheet's buttons), and once the controller is gone it edits again, before the
// action's handler runs, unless it has left the window, something else took the focus meanwhile,
// or another screen now stands over it.
class AlertController : public ViewController {
  public:
    AlertController(std::string title, std::string message, AlertControllerStyle style);
    static std::shared_ptr<AlertController> alertControllerWithTitle(std::string title, std::string message,
                                                                     AlertControllerStyle style);
    std::string className() const override { return "AlertController"; }

    const std::string& message() const { return message_; }
    void setMessage(std::string message);
    AlertControllerStyle preferredStyle() const { return style_; }

    void addAction(const std::shared_ptr<AlertAction>& action);
    const std::vector<std::shared_ptr<AlertAction>>& actions() const { return actions_; }
    // Alerts only; configure runs at once with the new field.
    void addTextFieldWithConfigurationHandler(const std::function<void(TextField&)>& configure = nullptr);
    const std::vector<std::shared_ptr<TextField>>& textFields() const { return fields_; }

    // A person's tap on an action (index into actions()).
    void pressActionAtIndex(size_t index);

    void setTitle(const std::string& title) override;
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

  private:
    void rebuild();
    // The editing input beneath, taken from its window while this is up (see above).
    void takeKeyboard();
    void giveKeyboardBack();
    std::weak_ptr<View> editingBeneath_;
    std::string message_;
    AlertControllerStyle style_;
    std::vector<std::shared_ptr<AlertAction>> actions_;
    std::vector<std::shared_ptr<TextField>> fields_;
    bool pressed_ = false;
};

}  // namespace ui
