#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Nib.h"

// A button with its image right of its title (the city buttons of the home and search
// tabs): white bold text on a clear background, the image 3 points after the text.
class KQExchangeImageTitleButton : public ui::Button, public ui::NibAwaking {
  public:
    static constexpr double kImageSpacing = 3;

    explicit KQExchangeImageTitleButton(ui::Rect frame = {});
    static std::shared_ptr<KQExchangeImageTitleButton> make(ui::Rect frame = {});
    std::string className() const override { return "KQExchangeImageTitleButton"; }

    // Both size the button to fit the new content.
    void setTitle(std::optional<std::string> title, unsigned state = ui::ControlStateNormal);
    void setImage(std::shared_ptr<const ui::Image> image, unsigned state = ui::ControlStateNormal);

    void setHighlighted(bool highlighted) override;
    void awakeFromNib() override;
    void didMoveToSuperview() override;
    void layoutSubviews() override;
    ui::Rect titleRectForContentRect(const ui::Rect& contentRect) const override;
    ui::Rect imageRectForContentRect(const ui::Rect& contentRect) const override;

  private:
    void applyLook();
    bool lookApplied_ = false;
};
