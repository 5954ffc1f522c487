#include "im/kit/conversation/VXEmojiPageControl.h"

#include "im/kit/core/VXKitUtility.h"

VXEmojiPageControl::VXEmojiPageControl(ui::Rect frame) : ui::PageControl(frame) {
    // Our page control draws its dots itself rather than as subviews: the images go to it as
    // the pictures of the current dot and of the others, which it swaps as the page changes.
    currentPageIndicatorImage = VXKitUtility::imageNamed("emoji_pagecontrol_selected", "Vexaro.bundle");
    pageIndicatorImage = VXKitUtility::imageNamed("emoji_pagecontrol_normol", "Vexaro.bundle");
    setHidesForSinglePage(true);
    setEnabled(false);
    setCurrentPage(0);
}
