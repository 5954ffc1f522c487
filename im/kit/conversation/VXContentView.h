#pragma once

#include <functional>
#include <string>

#include "platform/ui/View.h"

// The content area of a message cell: tells whoever registered, after each new frame, what the
// frame became (the cell re-places its status area beside it).
class VXContentView : public ui::View {
  public:
    using FrameChangedEvent = std::function<void(const ui::Rect&)>;
    using ui::View::View;
    std::string className() const override { return "VXContentView"; }

    void registerFrameChangedEvent(FrameChangedEvent event) { eventBlock = std::move(event); }
    // Applies the frame, then calls the registered event with it.
    void setFrame(const ui::Rect& frame) override;

    FrameChangedEvent eventBlock;
};
