/*
 * Starts loading the next page during scrolling, once the visible bottom edge passes a point set
 * relative to the footer's top.
 */
#include "Classes/Kit/lists/KQFooterRefresh.h"

KQFooterRefresh::KQFooterRefresh(Action action) : RefreshFooter(std::move(action)) {}

std::shared_ptr<KQFooterRefresh> KQFooterRefresh::make(Action action) {
    return std::make_shared<KQFooterRefresh>(std::move(action));
}

// Short content is left to the platform: there only a drag upwards asks for more.
bool KQFooterRefresh::contentShorterThanView(const ui::ScrollView& scrollView) const {
    const ui::EdgeInsets& inset = scrollView.contentInset();
    return scrollView.contentSize().height + inset.top + inset.bottom - insetBottomAdded_ <
           scrollView.bounds().height();
}

void KQFooterRefresh::scrollViewDidScroll(ui::ScrollView& scrollView) {
    RefreshFooter::scrollViewDidScroll(scrollView);
    // Only an idle footer may start, so further scroll events during a load do not ask again.
    if (state() != ui::RefreshState::Idle || isHidden() || contentShorterThanView(scrollView)) return;
    const double visibleBottom = scrollView.contentOffset().y + scrollView.bounds().height();
    // With the footer's top at 1000, a height of 44 and -10, loading starts at 1000 - 440 = 560.
    if (visibleBottom >= frame().minY() + triggerPercent_ * height()) beginRefreshing();
}
