/*
 * Holds a 20 by 20 spinner in the middle of the header, and turns repeated start or stop calls
 * into no-ops by asking the spinner whether it already runs.
 */
#include "im/kit/conversation/VXConversationCollectionViewHeader.h"

#include "platform/ui/ActivityIndicatorView.h"

VXConversationCollectionViewHeader::VXConversationCollectionViewHeader(ui::Rect frame) : ui::View(frame) {
    indicatorView_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
    indicatorView_->setFrame(ui::Rect::make(0, 0, 20, 20));
    addSubview(indicatorView_);
    // Worked out once from the initial frame: 320 by 40 gives (160, 20), while the default empty
    // frame gives (0, 0).
    indicatorView_->setCenter(ui::Point{frame.width() / 2, frame.height() / 2});
}

void VXConversationCollectionViewHeader::startAnimating() {
    if (!indicatorView_->isAnimating()) indicatorView_->startAnimating();
}

void VXConversationCollectionViewHeader::stopAnimating() {
    if (indicatorView_->isAnimating()) indicatorView_->stopAnimating();
}
