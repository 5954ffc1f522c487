#pragma once

// For tests: what text layouts hand Pango, counted on the calling thread.

#include <cstddef>

namespace ui::testing {

// The most bytes of text handed to one Pango layout by a TextLayout or a measurement
// (boundingSize) on this thread since the last resetLargestPangoText(): never more than
// TextLayout::kMaxPieceBytes, whatever the text.
size_t largestPangoText();
void resetLargestPangoText();

}  // namespace ui::testing
