#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"

struct KQStatusModel;

// The rectangles a status cell and the detail cell share, computed once when the status is
// set so that lists answer row heights and scroll without measuring text. Parts a status
// lacks keep the rectangles a previous status gave them (their views are hidden) unless the
// layout names them zero.
class KQStatusFrameBase {
  public:
    [[nodiscard]] const std::shared_ptr<KQStatusModel>& status() const { return status_; }

    // The row the list gives the record; not touched by setting the status.
    int64_t tag = 0;
    ui::Rect headerViewF;
    ui::Rect contentTextViewF;
    ui::Rect photosViewF;
    ui::Rect originalViewF;
    ui::Rect retweetContentTextViewF;
    ui::Rect retweetPhotosViewF;
    ui::Rect retweetViewF;
    ui::Rect toolbarF;
    ui::Rect zhuanfaF;
    ui::Rect zanF;
    ui::Rect zhuanZanF;
    ui::Rect commentIconF;
    ui::Rect commentTableViewF;
    // One row height per comment, as "%f" text; readers take its float value.
    std::vector<std::string> commentCellHeighArr;
    ui::Rect seperateF;
    double cellHeight = 0;

    // The row height of comment `index` as a cell reads it back (single precision).
    [[nodiscard]] double commentRowHeight(size_t index) const;

  protected:
    // What the feed's layout and the detail page's differ in.
    struct Policy {
        // Lines taller than 25 points: the feed keeps the measured height, the detail page
        // adds 20.
        double tallLineExtra = 0;
        // The comment texts are measured this much narrower than the status text.
        double commentNarrowing = 0;
        double commentTableX = 60;
    };

    KQStatusFrameBase() = default;
    ~KQStatusFrameBase() = default;
    // Stores the status and computes every rectangle down to the comment list.
    void layOut(std::shared_ptr<KQStatusModel> status, const Policy& policy);

    std::shared_ptr<KQStatusModel> status_;
};
