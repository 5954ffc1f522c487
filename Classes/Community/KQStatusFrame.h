#pragma once

#include <memory>
#include <vector>

#include "Classes/Community/KQStatusFrameBase.h"

// The layout of one row of a status list: the shared rectangles, then the show-all-comments
// button (25 points from six comments on), the gap and the row height.
class KQStatusFrame : public KQStatusFrameBase {
  public:
    // Stores the status and recomputes every rectangle.
    void setStatus(std::shared_ptr<KQStatusModel> status);
    // One new record per status, in the same order, each laid out for its status.
    [[nodiscard]] static std::vector<std::shared_ptr<KQStatusFrame>> stausFramesWithStatuses(
        const std::vector<std::shared_ptr<KQStatusModel>>& statuses);

    ui::Rect showAllBtnF;
};
