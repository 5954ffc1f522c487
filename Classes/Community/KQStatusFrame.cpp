/*
 * Adds the show-all button and a closing gap below the shared layout, then derives the row height.
 */
#include "Classes/Community/KQStatusFrame.h"

#include "Classes/Community/KQStatusModel.h"
#include "platform/ui/Screen.h"

void KQStatusFrame::setStatus(std::shared_ptr<KQStatusModel> status) {
    layOut(std::move(status), Policy{.tallLineExtra = 0, .commentNarrowing = 0, .commentTableX = 60});
    if (!status_) return;
    const double W = ui::Screen::main().bounds().width();
    // With five comments the button has no height, so the gap follows the comments directly.
    showAllBtnF = ui::Rect::make(57, commentTableViewF.maxY(), 200, status_->ReviewCount >= 6 ? 25 : 0);
    seperateF = ui::Rect::make(0, showAllBtnF.maxY(), W, 10);
    cellHeight = seperateF.maxY();
}
