#pragma once

#include "platform/ui/PageControl.h"

// The emoji board's page dots, drawn with the kit's two dot images (the current page's and the
// others'). It hides itself for a single page and does not react to touches: the board turns
// pages by dragging.
class VXEmojiPageControl : public ui::PageControl {
  public:
    explicit VXEmojiPageControl(ui::Rect frame = {});
    std::string className() const override { return "VXEmojiPageControl"; }
};
