#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/AttributedString.h"
#include "platform/ui/View.h"

class KQStatusTextView;
namespace ui {
class ImageView;
}

// One line of a status's repost and like strip (last top-level object of the nib kNibName):
// an icon ("zan" for the likers, "zhuanfa" for the reposters) and the line's styled text with
// its tappable names. Main thread only.
class KQZhuanfaZanView : public ui::View {
  public:
    static constexpr const char* kNibName = "KQZhuanfaZanView";
    static constexpr double kTextX = 52;

    using ui::View::View;
    std::string className() const override { return "KQZhuanfaZanView"; }
    // Registers the nib (repeating is harmless).
    static void registerNib();

    [[nodiscard]] bool isZan() const { return isZan_; }
    void setIsZan(bool isZan);
    [[nodiscard]] const std::optional<ui::AttributedString>& attStr() const { return attStr_; }
    void setAttStr(std::optional<ui::AttributedString> attStr);
    // The name of the icon's image.
    [[nodiscard]] const char* iconName() const { return isZan_ ? "zan" : "zhuanfa"; }

    void layoutSubviews() override;
    // Places the text at once: the strip's lines change height with the status shown.
    void setFrame(const ui::Rect& frame) override;

    std::weak_ptr<ui::ImageView> leftImage;
    std::weak_ptr<KQStatusTextView> textView;

  private:
    bool isZan_ = false;
    std::optional<ui::AttributedString> attStr_;
};
