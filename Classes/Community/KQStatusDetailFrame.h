#pragma once

#include <memory>

#include "Classes/Community/KQStatusFrameBase.h"

// The layout of the status detail page's cell: the shared rectangles with taller lines
// (20 points more once a line exceeds 25) and comments measured 30 points narrower for their
// time column; no show-all button.
class KQStatusDetailFrame : public KQStatusFrameBase {
  public:
    // Stores the status and recomputes every rectangle.
    void setStatus(std::shared_ptr<KQStatusModel> status);
};
