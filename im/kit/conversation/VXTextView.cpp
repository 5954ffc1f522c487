/*
 * Decides which edit actions the view offers from its selection, text, editability and the
 * pasteboard, with one flag that overrules them all until the next touch.
 */
#include "im/kit/conversation/VXTextView.h"

#include "platform/ui/Pasteboard.h"

VXTextView::VXTextView(ui::Rect frame) : ui::TextView(frame) {}

bool VXTextView::canPerformAction(std::string_view action) const {
    if (disableActionMenu) return false;
    const bool hasSelection = selectedRange().length > 0;
    if (action == "cut:" || action == "delete:") return isEditable() && hasSelection;
    if (action == "copy:") return hasSelection;
    if (action == "paste:") return isEditable() && ui::Pasteboard::generalPasteboard().string().has_value();
    if (action == "select:" || action == "selectAll:") return hasText() && !hasSelection;
    // Actions not named above are refused without asking ui::TextView.
    return false;
}

void VXTextView::touchesBegan(const ui::Touches&) { disableActionMenu = false; }
