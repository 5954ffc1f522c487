#pragma once

#include <memory>
#include <vector>

namespace ui {
class View;
}  // namespace ui

// The resume forms show that a row is filled by highlighting the row's icon: the first image
// view among the control's sibling views, highlighted exactly while the control (a label, text
// field or text view) holds text. Text set in code reaches the icon through the control's text
// observers; typing does not (a form marks typed rows from its text-did-change handler).
class KQFormRowIcon {
  public:
    KQFormRowIcon() = delete;

    // Highlights or clears the control's row icon for the text it holds now. A control that
    // has no text, no superview or no image view beside it changes nothing.
    static void markFilled(const ui::View& control);
    // Marks each control's row at every text set in code, until stopFollowing with the same
    // owner (the form, before it goes). The controls are held weakly.
    static void follow(const void* owner, const std::vector<std::shared_ptr<ui::View>>& controls);
    static void stopFollowing(const void* owner, const std::vector<std::shared_ptr<ui::View>>& controls);
};
