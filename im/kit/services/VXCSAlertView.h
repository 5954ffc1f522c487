#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/CustomAlertView.h"

namespace ui {
class Label;
}

class VXCSAlertView;

// Told when a warning closes, before it goes.
class VXCSAlertViewDelegate {
  public:
    virtual ~VXCSAlertViewDelegate() = default;
    virtual void willCSAlertViewDismiss(VXCSAlertView& view) = 0;
};

// A customer-service warning: an optional title line, the warning and one "OK" button. Every
// press of it, a dismissal in code included (also after it closed), tells the delegate (held
// weakly), then closes the dialog. Without a title the dialog is 50 points lower and the
// warning moves to the top. The owner may keep its own flags in the view's tag. Everything is
// built when it is made; main thread only.
class VXCSAlertView : public ui::CustomAlertView, public ui::CustomAlertViewDelegate {
  public:
    // The dialog as its own box's delegate.
    static std::shared_ptr<VXCSAlertView> initWithTitle(const std::optional<std::string>& title,
                                                        const std::string& warning,
                                                        std::weak_ptr<VXCSAlertViewDelegate> delegate);
    VXCSAlertView(const std::optional<std::string>& title, const std::string& warning,
                  std::weak_ptr<VXCSAlertViewDelegate> delegate);
    ~VXCSAlertView() override;
    std::string className() const override { return "VXCSAlertView"; }

    [[nodiscard]] std::shared_ptr<VXCSAlertViewDelegate> csAlertViewDelegate() const {
        return csAlertViewDelegate_.lock();
    }
    [[nodiscard]] const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    [[nodiscard]] const std::shared_ptr<ui::Label>& contentLabel() const { return contentLabel_; }

    void customAlertViewButtonTouchUpInside(ui::CustomAlertView& alertView, int buttonIndex) override;

  private:
    std::shared_ptr<ui::View> createDemoView(bool hasTitle);

    std::weak_ptr<VXCSAlertViewDelegate> csAlertViewDelegate_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Label> contentLabel_;
};
