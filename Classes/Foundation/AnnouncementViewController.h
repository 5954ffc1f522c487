#pragma once

#include <functional>
#include <memory>

#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "platform/ui/ViewController.h"

namespace ui {
class Button;
class Label;
class TextView;
}  // namespace ui

// The home announcement laid over the whole tab bar: a title, a text and a confirm button
// whose tag carries the announcement's ID. Confirming stores the ID so that the same
// announcement never shows again; closing only takes it away until the next tab bar.
class AnnouncementViewController : public ui::ViewController, public KQAllowGuestAccess {
  public:
    static constexpr const char* kNibName = "AnnouncementViewController";
    static constexpr const char* kLastAnnouncementKey = "lastHomeAnnouncementID";
    static constexpr const char* kConfirmTitle = "我知道了";

    std::string className() const override { return "AnnouncementViewController"; }
    void loadView() override;

    [[nodiscard]] std::shared_ptr<ui::Label> titleLab() const { return titleLab_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::TextView> contentTextView() const { return contentTextView_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> btn() const { return btn_.lock(); }

    // Confirm: remembers sender's tag as the last announcement, then closes.
    void btnClick(ui::Button& sender);
    void close();
    // Told after closing, so that whoever laid it over the screen lets it go.
    std::function<void()> onClose;

  private:
    std::weak_ptr<ui::Label> titleLab_;
    std::weak_ptr<ui::TextView> contentTextView_;
    std::weak_ptr<ui::Button> btn_;
};
