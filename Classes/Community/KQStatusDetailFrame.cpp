/*
 * Closes the shared layout with a 10-point gap below the comments, whose lower edge becomes the
 * cell height.
 */
#include "Classes/Community/KQStatusDetailFrame.h"

#include "platform/ui/Screen.h"

void KQStatusDetailFrame::setStatus(std::shared_ptr<KQStatusModel> status) {
    layOut(std::move(status), Policy{.tallLineExtra = 20, .commentNarrowing = 30, .commentTableX = 57});
    if (!status_) return;
    seperateF = ui::Rect::make(0, commentTableViewF.maxY(), ui::Screen::main().bounds().width(), 10);
    cellHeight = seperateF.maxY();
}
