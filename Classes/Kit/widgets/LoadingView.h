#pragma once

#include <memory>
#include <string>

#include "platform/ui/Nib.h"
#include "platform/ui/View.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// The busy view laid on a screen while a request runs: a turning spinner over a short text.
// It comes from the nib "LoadingView" and stays until KQProgressHUD hides it.
class LoadingView : public ui::View, public ui::NibAwaking {
  public:
    static constexpr const char* kNibName = "LoadingView";
    // One spinner cycle through its two frames.
    static constexpr double kSpinnerCycle = 0.3;

    explicit LoadingView(ui::Rect frame = {});
    std::string className() const override { return "LoadingView"; }

    // Registers the nib's layout (idempotent); KQProgressHUD calls it before loading.
    static void registerNib();

    std::weak_ptr<ui::ImageView> imageView;
    std::weak_ptr<ui::Label> label;

    const std::string& text() const { return text_; }
    void setText(const std::string& text);

    void awakeFromNib() override;

  private:
    std::string text_;
};
