#pragma once

#include <memory>

#include "Classes/Community/KQStatusFrameBase.h"

// The layout of one row of a status list: the shared rectangles, then the show-all-comments
// button (25 points from six comments on), the gap and the row height.
class KQStatusFrame : public KQStatusFrameBase {
  public:
    // Stores the status and recomputes every rectangle.
    void setStatus(std::shared_ptr<KQStatusModel> status);

    ui::Rect showAllBtnF;
};
