#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace ui {
class Label;
}

// The placeholder laid over a list after a load failed for want of a network. It only
// shows: touches go through it to the list beneath, so that pulling the list to retry still
// works. It comes from the nib "NoNetWorkView".
class NoNetWorkView : public ui::View {
  public:
    static constexpr const char* kNibName = "NoNetWorkView";

    using ui::View::View;
    std::string className() const override { return "NoNetWorkView"; }

    // Registers the nib's layout (idempotent); KQProgressHUD calls it before loading.
    static void registerNib();

    std::shared_ptr<ui::View> hitTest(ui::Point point) override { return nullptr; }
    bool pointInside(ui::Point point) const override { return false; }
};
