#pragma once

namespace ui {
struct Rect;
class View;
}  // namespace ui

// The rows that show one user (follows and fans, blocked users): a circular portrait at the
// left, lines of text beside it and a button at the right, both centred on the row's height.
namespace KQUserRowLayout {

inline constexpr double kInset = 15;
inline constexpr double kPortraitSide = 50;
inline constexpr double kTextLeft = kInset + kPortraitSide + 10;

// Places the portrait in a row of these bounds and makes it a circle.
void placePortrait(ui::View& portrait, const ui::Rect& bounds);
// The right-hand button's frame in a row of these bounds.
[[nodiscard]] ui::Rect buttonFrame(const ui::Rect& bounds, double width, double height);
// The width of the text lines between the portrait and a button that wide.
[[nodiscard]] double textWidth(const ui::Rect& bounds, double buttonWidth);

}  // namespace KQUserRowLayout
