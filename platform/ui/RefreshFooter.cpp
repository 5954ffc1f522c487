/*
 * Keeps a row just below the scroll view's content and starts loading once it is scrolled fully
 * into view, or on an upward drag when the content is short. Each scroll or content size change
 * places it again and updates the bottom inset it claims. Only the Idle state can start a load;
 * NoMoreData blocks further ones until resetNoMoreData.
 */
#include "platform/ui/RefreshFooter.h"

#include "platform/ui/RefreshHeader.h"

namespace ui {

RefreshFooter::RefreshFooter(Action action) : RefreshComponent(std::move(action), kHeight) {
    setTitle("上拉加载更多", RefreshState::Idle);
    setTitle("正在加载…", RefreshState::Refreshing);
    setTitle("没有更多数据了", RefreshState::NoMoreData);
}

bool RefreshFooter::contentIsShort(const ScrollView& scrollView) const {
    const EdgeInsets& inset = scrollView.contentInset();
    // The footer's own inset is taken out, or showing it could make short content count as long.
    // With 450 points of content, a 480-point view and 44 added, the test is 450 < 480, not 494 <
    // 480.
    return scrollView.contentSize().height + inset.top + inset.bottom - insetBottomAdded_ <
           scrollView.bounds().height();
}

void RefreshFooter::place(ScrollView& scrollView) {
    setFrame(Rect::make(0, scrollView.contentSize().height, scrollView.bounds().width(), height()));
    const bool isShort = contentIsShort(scrollView);
    const auto header = scrollView.refreshHeader();
    const bool underHeader =
        isShort && state() == RefreshState::Idle && header && header->isRefreshing();
    if (hidesWhenContentShort_) {
        setHidden(isShort);
    } else if (underHeader != hiddenUnderHeader_) {
        // Set only when the condition flips, so that a setHidden from elsewhere is not overwritten
        // on each scroll.
        setHidden(underHeader);
    }
    hiddenUnderHeader_ = underHeader;
    adjustInset(0, isHidden() ? 0 : height());
}

void RefreshFooter::setHidesWhenContentShort(bool hides) {
    const bool was = hidesWhenContentShort_;
    hidesWhenContentShort_ = hides;
    // place would not show the footer again by itself, since it acts only on a change of
    // hiddenUnderHeader_.
    if (was && !hides) setHidden(hiddenUnderHeader_);
    if (auto sv = scrollView()) place(*sv);
}

void RefreshFooter::attach(ScrollView& scrollView) {
    scrollView.alwaysBounceVertical = true;  // a short list is dragged upwards to ask for more
    // The base call stores the scroll view that adjustInset, called from place, relies on.
    RefreshComponent::attach(scrollView);
    place(scrollView);
}

void RefreshFooter::detach() {
    // Only a running refresh is reset; NoMoreData outlasts detaching.
    if (isRefreshing()) setState(RefreshState::Idle);
    RefreshComponent::detach();
}

void RefreshFooter::scrollViewContentSizeDidChange(ScrollView& scrollView) {
    place(scrollView);
}

void RefreshFooter::scrollViewDidScroll(ScrollView& scrollView) {
    place(scrollView);
    if (state() != RefreshState::Idle || isHidden() || contentIsShort(scrollView)) return;
    const double visibleBottom = scrollView.contentOffset().y + scrollView.bounds().height();
    // Half a point of slack absorbs rounding: with 1000 points of content, a 44-point footer and a
    // 480-point view, loading starts at offset 563.5.
    if (visibleBottom >= frame().maxY() - 0.5) beginRefreshing();
}

void RefreshFooter::scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) {
    // Short content never scrolls the footer further into view: a drag upwards asks for more.
    if (contentIsShort(scrollView) && scrollView.contentOffset().y > -scrollView.contentInset().top)
        pullPastEnd();
}

void RefreshFooter::pullPastEnd() {
    if (state() == RefreshState::Idle && !isHidden()) beginRefreshing();
}

void RefreshFooter::beginRefreshing() {
    if (state() == RefreshState::Refreshing || state() == RefreshState::NoMoreData) return;
    // The state changes before the action runs, so an action that finishes at once can call
    // endRefreshing and have it take effect.
    setState(RefreshState::Refreshing);
    runAction();
}

void RefreshFooter::endRefreshing() {
    if (isRefreshing()) setState(RefreshState::Idle);
}

void RefreshFooter::endRefreshingWithNoMoreData() {
    setState(RefreshState::NoMoreData);
}

void RefreshFooter::resetNoMoreData() {
    if (state() == RefreshState::NoMoreData) setState(RefreshState::Idle);
}

}  // namespace ui
