/*
 * Turns a drag on a scroll view into a refresh. Dragging moves the state between Idle and Pulling,
 * letting go while Pulling calls beginRefreshing(), and endRefreshing() leads back to Idle. Both
 * calls change the scroll view's inset first, then correct its offset, then tell the footer.
 */
#include "platform/ui/RefreshHeader.h"

#include "platform/ui/RefreshFooter.h"

namespace ui {

RefreshHeader::RefreshHeader(Action action) : RefreshComponent(std::move(action), kHeight) {
    setTitle("下拉刷新", RefreshState::Idle);
    setTitle("松开刷新", RefreshState::Pulling);
    setTitle("正在刷新…", RefreshState::Refreshing);
}

void RefreshHeader::place(ScrollView& scrollView) {
    setFrame(Rect::make(0, -height(), scrollView.bounds().width(), height()));
}

void RefreshHeader::attach(ScrollView& scrollView) {
    // A list shorter than its view must still be pulled.
    scrollView.alwaysBounceVertical = true;
    place(scrollView);
    RefreshComponent::attach(scrollView);
}

void RefreshHeader::detach() {
    if (isRefreshing()) setState(RefreshState::Idle);
    RefreshComponent::detach();
}

void RefreshHeader::scrollViewContentSizeDidChange(ScrollView& scrollView) {
    place(scrollView);
}

void RefreshHeader::scrollViewDidScroll(ScrollView& scrollView) {
    // Without a finger on the view the state stays as it is, so content that merely bounces past
    // the top does not reach Pulling.
    if (isRefreshing() || !scrollView.isDragging()) return;
    // How far the content is pulled below its resting top.
    const double pulled = -(scrollView.contentOffset().y + scrollView.contentInset().top);
    // With a height of 54, a top inset of 20 and an offset of -80, pulled is 60 and the state
    // becomes Pulling; back at -60 it is 40, and Idle again.
    setState(pulled >= height() ? RefreshState::Pulling : RefreshState::Idle);
}

void RefreshHeader::scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) {
    if (state() == RefreshState::Pulling) beginRefreshing();
}

void RefreshHeader::beginRefreshing() {
    if (isRefreshing()) return;
    // Set before the action runs, so that an action calling beginRefreshing() again returns at the
    // check above, and one that finishes at once can call endRefreshing().
    setState(RefreshState::Refreshing);
    if (auto sv = scrollView()) {
        adjustInset(height(), 0);
        // Brings the header into view; a drag that let go rests there by itself.
        if (!sv->isDragging() && sv->contentOffset().y > -sv->contentInset().top)
            sv->setContentOffset({sv->contentOffset().x, -sv->contentInset().top});
        if (auto footer = sv->refreshFooter()) footer->headerRefreshingDidChange(*sv);
    }
    runAction();
}

void RefreshHeader::endRefreshing() {
    if (!isRefreshing()) return;
    setState(RefreshState::Idle);
    // Comes before the offset check, which has to measure against the resting inset.
    adjustInset(0, 0);
    if (auto sv = scrollView()) {
        if (!sv->isDragging() && sv->contentOffset().y < -sv->contentInset().top)
            sv->setContentOffset({sv->contentOffset().x, -sv->contentInset().top});
        if (auto footer = sv->refreshFooter()) footer->headerRefreshingDidChange(*sv);
    }
}

}  // namespace ui
