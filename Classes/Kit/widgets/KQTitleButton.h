#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Button.h"

// The navigation title with an arrow right of the text: down while the title menu is
// closed, up (selected) while it is open.
class KQTitleButton : public ui::Button {
  public:
    // Room the frame keeps between the title and the arrow.
    static constexpr double kArrowSpacing = 5;

    explicit KQTitleButton(ui::Rect frame = {});
    static std::shared_ptr<KQTitleButton> make(ui::Rect frame = {});
    std::string className() const override { return "KQTitleButton"; }

    // Both size the button to fit the new content.
    void setTitle(std::optional<std::string> title, unsigned state = ui::ControlStateNormal);
    void setImage(std::shared_ptr<const ui::Image> image, unsigned state = ui::ControlStateNormal);

    // Every new frame is widened by the arrow spacing; the button's current width set
    // again is kept.
    void setFrame(const ui::Rect& frame) override;
    void setHighlighted(bool highlighted) override;
    void layoutSubviews() override;
    void didMoveToSuperview() override;
    // The insets move the title and the image; each keeps its size.
    ui::Rect titleRectForContentRect(const ui::Rect& contentRect) const override;
    ui::Rect imageRectForContentRect(const ui::Rect& contentRect) const override;

  private:
    // The look needs the title label and image view, which join only once the button is
    // owned by a shared pointer.
    void applyLook();
    bool lookApplied_ = false;
};
