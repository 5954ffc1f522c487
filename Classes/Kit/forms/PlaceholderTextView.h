#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/ui/TextView.h"

// A multi-line text field that shows a hint while it is empty. It follows its own
// text-did-change posts, so typing and deleting bring the hint and the text in turn.
class PlaceholderTextView : public ui::TextView {
  public:
    explicit PlaceholderTextView(ui::Rect frame = {});
    ~PlaceholderTextView() override;
    std::string className() const override { return "PlaceholderTextView"; }

    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(const std::string& placeholder);
    // std::nullopt: gray.
    const std::optional<ui::Color>& placeholderColor() const { return placeholderColor_; }
    void setPlaceholderColor(const std::optional<ui::Color>& color);
    void setText(const std::string& text);
    void setFont(const ui::Font& font);

    // Whether the next drawing shows the hint.
    [[nodiscard]] bool showsPlaceholder() const { return text().empty(); }
    // How often the view asked to be drawn again since it was made.
    [[nodiscard]] size_t redrawRequests() const { return redrawRequests_; }

    void draw(ui::Canvas& canvas, const ui::Rect& rect) const override;

  private:
    void setNeedsDisplay();

    std::string placeholder_;
    std::optional<ui::Color> placeholderColor_;
    size_t redrawRequests_ = 0;
};
