#pragma once

#include <memory>

#include "platform/ui/Geometry.h"

struct KQSkipCommentModel;

// Where the parts of a comment message's row go, and the row's height: computed once when the
// record is set, so the table only reads cellH. Without a second text the lines and the second
// text have no size and the status view starts 4 points under the first text (it overlaps the
// last line by a point).
class KQSkipCommentFrame {
  public:
    static constexpr double kHeaderHeight = 50;
    static constexpr double kStatusViewHeight = 75;
    static constexpr double kMargin = 12;
    static constexpr double kGap = 5;

    [[nodiscard]] const std::shared_ptr<KQSkipCommentModel>& model() const { return model_; }
    // Stores the record and lays the row out.
    void setModel(std::shared_ptr<KQSkipCommentModel> model);

    ui::Rect headerViewF;
    ui::Rect commentF1;
    ui::Rect separateLineF1;
    ui::Rect commentF2;
    ui::Rect separateLineF2;
    ui::Rect statusViewF;
    double cellH = 0;

  private:
    std::shared_ptr<KQSkipCommentModel> model_;
};
