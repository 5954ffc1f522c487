#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Font.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class Label;
class TapGestureRecognizer;
}  // namespace ui

// What the public-service profile's rows share: each is made once by the profile screen (never
// reused), as wide as the screen, and computes its own height whenever its content is set.
// Main thread only.
class VXPublicServiceProfileBaseCell : public ui::TableViewCell {
  public:
    static constexpr double kTitleX = 16;
    static constexpr double kTextX = 123;
    static constexpr double kTop = 10;
    // Top and bottom margins together.
    static constexpr double kVerticalMargins = 18;
    static constexpr double kTitleMaxWidth = 115;
    static constexpr double kMaxHeight = 2000;

    // The height the row gave itself when its content was last set.
    [[nodiscard]] double cellHeight() const { return cellHeight_; }

    // A text's size in the font within the bounds, as the rows measure (line-fragment origin,
    // font leading, last line truncated); empty text is 0 x 0.
    [[nodiscard]] static ui::Size measure(const std::string& text, const ui::Font& font, ui::Size bounds);

    void draw(ui::Canvas& canvas, const ui::Rect& rect) const override;

  protected:
    // The subtitle style under the identifier "hello", the screen's width and no height.
    VXPublicServiceProfileBaseCell();

    // A title label: system font 18, black, left-aligned, unlimited lines.
    static std::shared_ptr<ui::Label> makeTitleLabel();
    // A text label: system font 14, grey, unlimited lines breaking at any character.
    static std::shared_ptr<ui::Label> makeTextLabel();
    // Lays a title and its text side by side (the text measured in textFont within the width
    // left of it) and takes the taller one's height; see the plain and owner rows.
    void layOutTitleAndText(ui::Label& title, ui::Label& text, const ui::Font& textFont);
    void setCellHeight(double height);
    // A tap anywhere on the row runs the action; the recogniser is added once.
    void reactToTaps(std::function<void()> action);
    // The plain, owner, telephone and switch rows draw their separators.
    bool drawsSeparators = false;

  private:
    double cellHeight_ = 0;
    std::shared_ptr<ui::TapGestureRecognizer> tap_;
    std::function<void()> tapAction_;
};
