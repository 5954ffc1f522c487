#pragma once

#include "platform/ui/ScrollView.h"

// A scroll view whose subviews keep receiving touches where they stand outside its bounds
// (a paging strip narrower than the cards it shows).
class NOClipScrollView : public ui::ScrollView {
  public:
    using ScrollView::ScrollView;
    std::string className() const override { return "NOClipScrollView"; }

    bool pointInside(ui::Point point) const override;
};
