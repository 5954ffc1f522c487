#pragma once

#include <memory>
#include <vector>

#include "platform/ui/Window.h"

namespace ui {

// The window alert views and action sheets show in, above every window of the app. Only
// the most recent one shows; when it goes, the one before it shows again. It is not one of
// the application's windows (it never becomes key, and HUDs for "the last window" go to
// the app's own window), and it is hidden while nothing is up.
class AlertWindow : public Window {
  public:
    static constexpr double kLevel = 2000;

    AlertWindow();
    ~AlertWindow() override;
    std::string className() const override { return "AlertWindow"; }
    static std::shared_ptr<AlertWindow> shared();
    // The shared window while something is up in it, else nullptr.
    static std::shared_ptr<AlertWindow> showing();

    void present(const std::shared_ptr<View>& alert);
    void remove(const View* alert);
    bool contains(const View* alert) const;
    std::shared_ptr<View> topmost() const { return stack_.empty() ? nullptr : stack_.back(); }
    const std::vector<std::shared_ptr<View>>& alerts() const { return stack_; }

  private:
    void update();
    std::vector<std::shared_ptr<View>> stack_;
};

}  // namespace ui
