#pragma once

#include <string>
#include <string_view>

#include "platform/ui/TextView.h"

// The input bar's text view. While disableActionMenu is set (the conversation screen sets it
// when it opens its own message menu on a long press) the view offers no edit action, so
// that the two menus never mix; a touch that begins on the view clears it again.
class VXTextView : public ui::TextView {
  public:
    explicit VXTextView(ui::Rect frame = {});
    std::string className() const override { return "VXTextView"; }

    bool disableActionMenu = false;

    // Whether the edit menu may offer the action ("cut:", "copy:", "paste:", "select:",
    // "selectAll:", "delete:"): never while disableActionMenu is set, else what a text view
    // offers for its present text and selection.
    [[nodiscard]] bool canPerformAction(std::string_view action) const override;

    // Clears disableActionMenu and goes no further: the touch ends as a text view's tap.
    void touchesBegan(const ui::Touches& touches) override;
};
